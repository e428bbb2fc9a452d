#pragma once

// What the programs call of the online module (OnlineModule.h). The module is opened on the
// first call, beside the program or else where the build put it. When it cannot be opened
// (missing, not a library, of another build) every call answers "unavailable": the exchange
// fails as not connected, no address parses, no drive is made. Nothing is retried in the run.

#include "online/OnlineModule.h"

#include <memory>
#include <string>

namespace online {

// True when the module is open (opening it when it was not).
bool Available();

void Exchange(const HttpRequest& request, HttpReply& reply);
bool ParseUrl(const std::string& url, UrlParts& parts);
// `reference` (absolute or relative) read against `base`; "" when either cannot be read.
std::string ResolveUrl(const std::string& base, const std::string& reference);
// Null without the module.
std::unique_ptr<cloud::IStoviaDrive> CreateStoviaDrive();

// The process's cloud drive (OnlineModule.h), made on the user-interface thread: its notices
// come back to that thread through a message-only window of the program's. Null without the
// module, or while another lives.
std::unique_ptr<ICloudDrive> OpenCloudDrive();

// A new upload session with the drive; null without the module.
std::unique_ptr<IDriveUploader> CreateDriveUploader();

// For tests: trust a certificate authority in the module's TLS context.
void TrustCertificateAuthorityForTests(const std::string& pemFile);
// For tests: the module's registry and data folder follow the environment again.
void ResetModuleForTests();
// For tests: the module reads the packaged cloud configuration from `path` ("" for the
// program's own).
void UseCloudConfigForTests(const std::string& path);
// For tests, before the first call of a process: open `path` instead.
void UseModuleFileForTests(const char* path);

} // namespace online
