// Times one imaging operation for imaging-vs-peers.sh: prints the best wall time in seconds.
//   imaging_time make <file.jpg> <width> <height>
//   imaging_time thumb-embedded|thumb340|thumb100|decode|resample|blur|sharpen|saturation <file.jpg> [runs]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "ImagingWork.h"

using namespace imaging_bench;

// Runs one named operation several times and prints its shortest time, while "make" only writes a
// test JPEG and returns. The operation's name picks a function, and the loop times that function
// alone. The exit code is 2 for bad usage or an unknown operation and 1 when a call fails.
int main(int argc, char** argv)
{
  if (argc < 3) {
    std::fprintf(stderr, "usage: imaging_time <operation> <file> [runs | width height]\n");
    return 2;
  }
  const std::string op = argv[1];
  if (op == "make")
    return argc == 5 && WriteTestJpeg(argv[2], std::atoi(argv[3]), std::atoi(argv[4])) ? 0 : 1;
  const std::u16string path = win32::FromUtf8(argv[2]);
  // Zero, a negative number or text without digits still gives one run.
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;

  LTBITMAP source, work;
  // These four work on decoded pixels, so the file is loaded once before the clock starts.
  const bool effect = op == "resample" || op == "blur" || op == "sharpen" || op == "saturation";
  if (effect && LtLoadFile(path.c_str(), &source, 24, ORDER_BGR, nullptr, nullptr) != LT_SUCCESS)
    return 1;
  // The functions capture by reference, so they see the copy that the loop puts into work later.
  std::function<int()> fn;
  if (op == "thumb-embedded")
    fn = [&] { return ThumbEmbedded(path); };
  else if (op == "thumb340")
    fn = [&] { return ThumbScaled(path, 340); };
  else if (op == "thumb100")
    fn = [&] { return ThumbScaled(path, 100); };
  else if (op == "decode")
    fn = [&] { return FullDecode(path); };
  else if (op == "resample")
    fn = [&] { return Resample(source, 1000, 729); };
  else if (op == "blur")
    fn = [&] { return Blur(work); };
  else if (op == "sharpen")
    fn = [&] { return Sharpen(work); };
  else if (op == "saturation")
    fn = [&] { return Saturate(work); };
  else
    return 2;

  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    // Blur, sharpen and saturation change their input, so each run gets an untimed fresh copy;
    // resample reads the source directly.
    if (effect && op != "resample")
      LtCopyBitmap(&work, &source);
    const auto t0 = std::chrono::steady_clock::now();
    if (fn() != LT_SUCCESS)
      return 1;
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  std::printf("%.6f\n", best);
  return 0;
}
