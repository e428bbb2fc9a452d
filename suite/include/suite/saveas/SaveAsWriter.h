#pragma once

// The saving step of the save-as dialog: every listed photo written in the chosen format
// beside itself, in a sub-folder of its own folder, or in one chosen folder. A target is only
// ever replaced by a complete file (the kit writes a temporary file and renames it); a source
// that is its own target is first kept under a temporary name and goes to the trash once the
// new file is whole. Failures are collected by name.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace content { class CZPLeadBitmap; }

namespace suite {

namespace saveas {

// Result codes of a run, as the dialog reports them.
constexpr int kSaved = 1;
constexpr int kNoPhotos = -3;
constexpr int kNoFolder = -4;
constexpr int kNothingProcessed = -7;

// Where the targets go (the values of "SavePathRadioSelect").
enum class Destination { OwnFolder = 0, SubFolder = 1, ChosenFolder = 2 };
// What to do with a target that exists (the values of "ImageOverlap").
enum class Duplicates { Ask = 0, Overwrite = 1, Skip = 2 };

constexpr size_t kMaxTargetChars = 260;

struct Request {
    std::vector<std::u16string> photos;
    Destination destination { Destination::OwnFolder };
    std::u16string subFolder;
    std::u16string chosenFolder;
    bool addPrefix { false };
    std::u16string prefix;
    int formatIndex { 0 }; // into kSaveAsFormats
    int bits { 24 };
    int quality { 90 }; // 0..100, JPEG only; the others are written at their best
    Duplicates duplicates { Duplicates::Ask };
};

// How writing a cloud-drive photo's canvas back over its cache file went.
enum class InPlace {
    Written,
    NotOpen, // no canvas of the photo is open: there is nothing to write back
    Failed, // the file is as it was
};

// What the writer needs from the rest of the program. Every hook may be empty: then no photo
// is open in the editor, none is a cloud-drive photo, and existing targets are not replaced
// when the mode is "ask".
struct Services {
    // Yes to replace the existing file `target`.
    std::function<bool(const std::u16string& target)> askOverwrite;
    // After each photo: its number from 1 and the total.
    std::function<void(int number, int total)> progress;
    // The edited picture of a photo open in the editor, or null.
    std::function<std::shared_ptr<content::CZPLeadBitmap>(const std::u16string& path)> editedImage;
    // Cloud-drive photos are not converted: each is written back in its own format over its
    // full-size cache file and that file goes up to the drive again. `cloudFullSizePath` names
    // the file ("" while the drive is off or signed out: then nothing is written or uploaded and
    // the photo is reported); `saveSurfaceInPlace` writes the photo's edited canvas over it;
    // `uploadCloudPhoto` hands it to the drive (false when nothing was queued). A cloud photo
    // with an empty hook is reported as not saved.
    std::function<bool(const std::u16string& path)> isCloudPhoto;
    std::function<std::u16string(const std::u16string& path)> cloudFullSizePath;
    std::function<InPlace(const std::u16string& fullSizePath)> saveSurfaceInPlace;
    std::function<bool(const std::u16string& fullSizePath)> uploadCloudPhoto;
};

enum class NameProblem { None, TooLong, BadPrefix, BadSubFolder, BadChosenFolder, NotWritableFormat };

struct Result {
    int code { kNothingProcessed };
    int saved { 0 };
    int skipped { 0 };
    int cloud { 0 }; // cloud photos written back and handed to the upload
    std::vector<std::u16string> failed; // sources whose target could not be written (or uploaded)
    std::vector<std::u16string> uploaded; // the full-size cache files handed to the upload
    std::vector<std::u16string> written; // the targets saved, in the photos' order
};

// The folder a photo's target goes to, without creating it; empty for a bad sub-folder or
// chosen folder.
std::u16string TargetFolder(const Request& request, const std::u16string& photo);
// folder/[prefix]name-without-extension.ext
std::u16string MakeTargetPath(const std::u16string& folder, const Request& request, const std::u16string& photo);
// The first problem of the request's names before anything is written.
NameProblem CheckNames(const Request& request);
// The temporary name a source that is its own target is kept under: "<path>_origin_tempNN<ext>"
// with the first free NN from 00 to 99; empty when all hundred exist.
std::u16string OriginTempName(const std::u16string& source);

class Writer {
public:
    explicit Writer(Services services);
    Result SaveAll(const Request& request);

private:
    enum class Outcome { Saved, Skipped, Failed };
    Outcome SaveOne(const Request& request, const std::u16string& source, const std::u16string& target);
    Outcome SaveCloudPhoto(const std::u16string& source, Result& result);
    bool MayWrite(const Request& request, const std::u16string& target);

    Services m_services;
    std::set<std::u16string> m_written;
};

} // namespace saveas

} // namespace suite
