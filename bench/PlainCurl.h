// The plain transfer the download benches measure against: libcurl straight into a file.
#pragma once

#include <curl/curl.h>

#include <cstdio>
#include <string>

namespace bench {

inline size_t writeToFile(char *data, size_t size, size_t count, void *file)
{
    return std::fwrite(data, size, count, static_cast<FILE *>(file)) * size;
}

// Fetches `url` into `path`; false when the transfer or the file fails.
inline bool plainCurlToFile(const std::string &url, const std::string &path)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    CURL *curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeToFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return std::fclose(file) == 0 && rc == CURLE_OK;
}

} // namespace bench
