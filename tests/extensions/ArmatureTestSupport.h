#pragma once

// What the armature reader and store tests share: reading JSON text through the reader, and the whole
// store written out as text so that two loads can be compared record by record.
#include <gtest/gtest.h>

#include <string>

#include "Studio/Armature/utils/CCArmatureDataManager.h"
#include "Studio/Armature/utils/CCDataReaderHelper.h"

namespace armaturetest {

// Reads `json` as the export at `fileName` (a fresh context, as a synchronous read makes one).
void readJson(const std::string &json, const std::string &fileName = "");

// Every armature, animation and texture record of the store with all its fields, names sorted.
std::string describeStore();

// Path of a fixture below tests/fixtures/armature/.
std::string fixture(const std::string &relative);

// Purges the store (and with it the loaded-file list) before and after each test.
class ArmatureStoreTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    tern2d::extension::CCArmatureDataManager *store();
};

} // namespace armaturetest
