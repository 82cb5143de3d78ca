// The log uploads of TZFileASIUpload: each waiting archive of a root, one multipart post.
#include "VeskAnalysis_SDKDemo/TZFileASIUpload.h"

#include "VeskAnalysis_SDKDemo/JsonReplies.h"
#include "VeskAnalysis_SDKDemo/LogFileStore.h"
#include "VeskAnalysis_SDKDemo/TZFileManager.h"
#include "VeskAnalysis_SDKDemo/TZFileUploadService.h"

#include "http/HttpClient.h"
#include "log/LogLevel.h"
#include "net/OutsideService.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <random>

namespace {

// Guards the settings below. uploadArchives copies the time-out out under this lock and lets go
// before it sends, so a slow request never holds up a setter.
std::mutex s_mutex;
std::string s_biUpload;
std::string s_monitor;
// Once true, both addresses come from setUploadBaseUrls, even an empty one, and the environment is
// no longer read.
bool s_urlsSet = false;
double s_uploadTimeout = 60.0;

const char *const kBiUploadSetting = "VANTOR_BI_UPLOAD_URL";
const char *const kMonitorSetting = "VANTOR_MONITOR_URL";

// Unset, the endpoints are hosts that never resolve: uploads fail as transport errors and the
// archives wait on disk.
std::string fromEnvironment(const char *name, const char *fallback)
{
    // A variable that is set but empty counts as unset and gives the fallback.
    const char *value = std::getenv(name);
    return value && *value ? std::string(value) : std::string(fallback);
}

bool endsWith(const std::string &text, const std::string &suffix)
{
    // The length test has to come first: for "a" and ".zip" the unsigned 1 - 4 would wrap to a
    // huge offset.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

void TZFileASIUpload::setUploadBaseUrls(const std::string &biUpload, const std::string &monitor)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_biUpload = biUpload;
    s_monitor = monitor;
    s_urlsSet = true;
}

std::string TZFileASIUpload::biUploadUrl()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    // Until setUploadBaseUrls is called, the environment is read again on each call, so nothing is
    // cached here.
    const std::string base = s_urlsSet ? s_biUpload : fromEnvironment(kBiUploadSetting, "http://bi.vantor.invalid");
    host::nameOutsideService(base, std::string("the analytics' log uploads (") + kBiUploadSetting + ")");
    return base + "/upload";
}

std::string TZFileASIUpload::monitorUploadUrl()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    const std::string base =
        s_urlsSet ? s_monitor : fromEnvironment(kMonitorSetting, "http://monitor.vantor.invalid:81");
    host::nameOutsideService(base, std::string("the analytics' monitoring uploads (") + kMonitorSetting + ")");
    return base + "/AppServer/UploadFileServlet";
}

void TZFileASIUpload::setUploadTimeout(double seconds)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_uploadTimeout = seconds;
}

void TZFileASIUpload::uploadData(const UploadLimits &limits)
{
    uploadArchives("RVX", biUploadUrl(), limits);
}

void TZFileASIUpload::newUploadData(const UploadLimits &limits)
{
    uploadArchives("NEWRVX", monitorUploadUrl(), limits);
}

bool TZFileASIUpload::uploadConfirmed(const std::string &body)
{
    Json::Value root;
    // The parse is tested first, so "success" is looked up only in a root known to be an object.
    return parseJsonObject(body, root) && integerOf(root.get("success", Json::Value())) == 1;
}

void TZFileASIUpload::uploadArchives(const std::string &root, const std::string &url, const UploadLimits &limits)
{
    const std::string dir = LogFileStore::rootDir(root);
    std::vector<std::string> archives;
    // The names are collected before the first request, because confirmed archives are deleted
    // from this same folder during the sending loop. A folder that cannot be opened gives an empty
    // list and no request.
    if (DIR *listing = ::opendir(dir.c_str())) {
        while (const dirent *entry = ::readdir(listing)) {
            const std::string name = entry->d_name;
            // lstat looks at the entry itself, so a symbolic link named like an archive is not a
            // regular file and is skipped.
            struct stat st;
            // Exactly ".zip", and a regular file: "X.ZIP" and a folder "a.zip" are never sent.
            if (endsWith(name, ".zip") && name.size() > 4 && ::lstat((dir + name).c_str(), &st) == 0 &&
                S_ISREG(st.st_mode))
                archives.push_back(name);
        }
        ::closedir(listing);
    }
    // Read once for the whole call: a later setUploadTimeout applies from the next call on.
    double timeout;
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        timeout = s_uploadTimeout;
    }
    for (const std::string &archive : archives) {
        double allowed = timeout;
        // Goes on to the next archive instead of leaving the loop, so each one held back gets its
        // own log line.
        if (limits.cancel && limits.cancel->load()) {
            host::debugLog("rvx: %s/%s kept: the upload was stopped", root.c_str(),
                           TZFileUploadService::loggedName(archive).c_str());
            continue;
        }
        if (limits.deadline) {
            // Worked out afresh for each archive, so time spent on earlier requests counts. With a
            // 60 s time-out and 12 s left this request may take 12 s; if it uses 9, the next gets
            // 3.
            const double left =
                std::chrono::duration<double>(*limits.deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0) {
                host::debugLog("rvx: %s/%s kept: no time left to send it", root.c_str(),
                               TZFileUploadService::loggedName(archive).c_str());
                continue;
            }
            allowed = std::min(allowed, left);
        }
        host::HttpRequest request;
        request.method = "POST";
        request.url = url;
        request.timeout = allowed;
        // Bounded as a whole too: a collector answering byte by byte would otherwise hold it past the
        // deadline.
        if (limits.deadline)
            request.totalTimeout = allowed;
        host::HttpPart project;
        project.name = "project";
        project.value = "RVX001";
        host::HttpPart file;
        // The field name is built from the current minute, while fileName keeps the name on disk;
        // the two differ for an archive left by an earlier pass.
        file.name = TZFileUploadService::getNewZipName() + ".zip";
        file.filePath = dir + archive;
        file.fileName = archive;
        file.contentType = "application/zip";
        request.setMultipartBody({project, file});
        const host::HttpResponse response = host::HttpClient::shared().send(request, limits.cancel);
        if (!response.ok()) {
            // A collector that does not answer is said once by the HTTP client, with its setting.
            host::debugLog("rvx: %s/%s kept: %s", root.c_str(), TZFileUploadService::loggedName(archive).c_str(),
                           host::httpErrorName(response.error));
            continue;
        }
        // Deleting depends on the body alone. An archive that is not confirmed stays in the root
        // and is listed again by the next call.
        if (uploadConfirmed(response.body))
            TZFileManager::removeFile(archive, root);
        else
            std::fprintf(stderr, "rvx: %s/%s kept: the reply confirms nothing\n", root.c_str(),
                         TZFileUploadService::loggedName(archive).c_str());
    }
}

std::string TZFileASIUpload::uuid()
{
    std::random_device device;
    unsigned char b[16];
    for (unsigned char &c : b)
        c = static_cast<unsigned char>(device() & 0xFF);
    // The top four bits become 4, the mark of a random (version 4) UUID: 0xA7 turns into 0x47.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    // The top two bits become binary 10, the standard variant, so this group starts with 8, 9, A
    // or B: 0xE5 turns into 0xA5.
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    // 32 hex digits, 4 hyphens and the closing zero.
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}
