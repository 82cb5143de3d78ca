/*
 * Keeps two date texts in a property-list file in Documents and measures the time between them.
 * Nothing is cached: the calls that touch the file load it afresh, and a setter changes one entry
 * in the loaded dictionary and writes the whole file back, so other entries survive. Loading and
 * saving are separate steps without a lock, which is why the calls must stay on one thread.
 */
#include "VeskAnalysis_SDKDemo/GetTimer.h"

#include "VeskAnalysis_SDKDemo/PlistTextDictionary.h"
#include "VeskAnalysis_SDKDemo/TZGetData.h"

#include "fs/AppPaths.h"
#include "fs/AtomicFile.h"

#include <cstdio>

namespace {

const char *const kStartTime = "StartTime";
const char *const kEndTime = "EndTime";

void save(const PlistTextDictionary &dictionary)
{
    std::string error;
    // A failure is reported on stderr and goes no further: the setters return nothing, so their
    // callers cannot tell.
    if (!host::writeFileAtomically(GetTimer::filePath(), dictionary.serialize(), &error))
        std::fprintf(stderr, "rvx: session time not saved: %s\n", error.c_str());
}

void storeNow(const char *key)
{
    PlistTextDictionary dictionary;
    // An unreadable file is kept as it is: it may be someone else's, and rewriting it would lose it.
    if (PlistTextDictionary::load(GetTimer::filePath(), dictionary) == PlistTextDictionary::LoadResult::Unreadable)
        return;
    // After Missing the dictionary is still empty, so the first call creates a file with this one
    // entry.
    dictionary.setText(key, TZGetData::getDate());
    save(dictionary);
}

std::optional<std::string> storedText(const char *key)
{
    PlistTextDictionary dictionary;
    if (PlistTextDictionary::load(GetTimer::filePath(), dictionary) != PlistTextDictionary::LoadResult::Loaded)
        return std::nullopt;
    return dictionary.text(key);
}

long durationOf(const PlistTextDictionary &dictionary)
{
    const std::optional<std::string> start = dictionary.text(kStartTime);
    const std::optional<std::string> end = dictionary.text(kEndTime);
    // A start of "0" with a stored end never happens; it reads as no date and measures 0 like a
    // missing start.
    if (!start || !end || *end == "0")
        return 0;
    return TZGetData::mxGetStringTimeDiff(*start, *end);
}

} // namespace

std::string GetTimer::filePath()
{
    return host::AppPaths::documentsDir() + "VeskAnalysis_SDK-Info.plist";
}

void GetTimer::setStartTime()
{
    storeNow(kStartTime);
}

void GetTimer::setEndTime()
{
    storeNow(kEndTime);
}

std::optional<std::string> GetTimer::getStartTime()
{
    return storedText(kStartTime);
}

std::optional<std::string> GetTimer::getEndTime()
{
    return storedText(kEndTime);
}

long GetTimer::getDuration()
{
    PlistTextDictionary dictionary;
    if (PlistTextDictionary::load(filePath(), dictionary) != PlistTextDictionary::LoadResult::Loaded)
        return 0;
    return durationOf(dictionary);
}

long GetTimer::durationOfFileText(const std::string &bytes)
{
    const std::optional<PlistTextDictionary> dictionary = PlistTextDictionary::parse(bytes);
    // Bytes that do not parse measure 0, the same answer getDuration gives for an unreadable file.
    return dictionary ? durationOf(*dictionary) : 0;
}

void GetTimer::initTime()
{
    PlistTextDictionary dictionary;
    // A missing file is not created here, unlike in storeNow: with no file the duration is already
    // 0.
    if (PlistTextDictionary::load(filePath(), dictionary) != PlistTextDictionary::LoadResult::Loaded)
        return;
    dictionary.setText(kEndTime, "0");
    dictionary.setText(kStartTime, "0");
    save(dictionary);
}
