// Every record kind under both roots, byte for byte, and the posts the "NEWRVX" records start.
#include "RecordFixture.h"

#include "VeskAnalysis_SDKDemo/TZLogService.h"


namespace {

class RecordFilesTest : public RecordFixture
{
};

// Digits, a point and exactly two decimals, then `suffix`.
bool isTwoDecimals(const std::string &text, const std::string &suffix = "")
{
    // The shortest accepted number is "0.00", four characters, so anything shorter than four plus
    // the suffix fails. The length test has to come first, because `text.size() - suffix.size()`
    // is unsigned and would wrap if the suffix were longer than the text.
    if (text.size() < 4 + suffix.size() || text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string number = text.substr(0, text.size() - suffix.size());
    // For "12.34%" with suffix "%", the number is "12.34", the point is at 2 and 5 - 2 = 3, so it
    // passes. "1.234" gives 5 - 1 = 4 and fails, and ".500" fails because at least one digit must
    // stand before the point.
    const size_t point = number.find('.');
    if (point == 0 || point == std::string::npos || number.size() - point != 3)
        return false;
    for (size_t i = 0; i < number.size(); ++i) {
        // A second point, as in "1.2.", or a minus sign is caught here. The cast is needed because
        // std::isdigit is undefined for negative char values, which UTF-8 bytes can be.
        if (i != point && !std::isdigit(static_cast<unsigned char>(number[i])))
            return false;
    }
    return true;
}

// Builds the expected text of each file from the common columns plus the kind's own columns and
// compares it whole, so a changed separator, column order or line end fails as surely as a wrong
// value.
TEST_F(RecordFilesTest, EveryColumnWriterWritesItsHeaderAndRowUnderBothRoots)
{
    TZRVXGameinfo *info = TZRVXGameinfo::sharedInstance();
    // Each value differs from the others, so a writer that puts one in the wrong column is
    // noticed. No user default "userid" is set here, since it would replace "u88" in the rows.
    info->setAppaccountid(std::string("acc-7"));
    info->setAppgamerealm(std::string("s12"));
    info->setUserID(std::string("u88"));
    info->setApproleId(std::string("r5"));
    info->setApplevel(31);

    // `header` and `row` hold just the columns that follow the common ones, in file order. `write`
    // is a plain function pointer, so a writer fits the table only if it takes the root folder
    // name alone.
    struct Kind
    {
        const char *file;
        void (*write)(const std::string &);
        std::vector<std::string> header;
        std::vector<std::string> row;
        // True when the header line ends with one more separator. The row never gets it, so the
        // two lines of such a file differ in field count.
        bool trailingSep;
    };
    const std::vector<Kind> kinds = {
        {"sdkstart.log", TZLogService::sdkStartwithPath, {"code", "version"}, {"1000", "v1.7"}, false},
        {"loginbut.log", TZLogService::loginClickWithPath, {"code", "version"}, {"2015", "v1.7"}, false},
        {"login.log", TZLogService::loginWithPath, {"accountid", "gamerealm", "userid", "code", "version"},
         {"acc-7", "s12", "u88", "2060", "v1.7"}, false},
        {"registerbut.log", TZLogService::registerClickWithPath, {"code", "version"}, {"1015", "v1.7"}, true},
        {"register.log", TZLogService::registerWithPath, {"userid", "code", "version"}, {"u88", "1045", "v1.7"}, true},
        {"rechargebut.log", TZLogService::onChargeClickWithPath,
         {"gamerealm", "level", "userid", "roleid", "code", "version"}, {"s12", "31", "u88", "r5", "5005", "v1.7"}, false},
    };
    // The same session values serve both roots, so the files under "RVX" and "NEWRVX" must have
    // equal content.
    for (const char *root : {"RVX", "NEWRVX"}) {
        for (const Kind &kind : kinds) {
            kind.write(root);
            std::string header = commonHeader(), row = commonRow();
            for (const std::string &name : kind.header)
                header += SEP + name;
            for (const std::string &value : kind.row)
                row += SEP + value;
            // Added to the header after its last name, which leaves an empty last field when the
            // line is split.
            if (kind.trailingSep)
                header += SEP;
            EXPECT_EQ(readFile(logFile(root, kind.file)), header + "\n" + row + "\n") << root << "/" << kind.file;
        }
        // The absent gold name must appear as the text "(null)" and not as an empty field, and the
        // space inside the commodity name must survive. The two numbers differ, 3 and 120, so
        // swapped counts would show.
        TZLogService::itemBuy(std::string("c1"), std::string("宝石 包"), 3, std::string("g1"), std::nullopt, 120, root);
        EXPECT_EQ(readFile(logFile(root, "propsbuy.log")),
                  commonHeader() + SEP +
                      join({"accountid", "gamerealm", "level", "commodityid", "commodityname", "commoditycount", "goldid",
                            "goldname", "goldcount"}) +
                      "\n" + commonRow() + SEP + join({"acc-7", "s12", "31", "c1", "宝石 包", "3", "g1", "(null)", "120"}) +
                      "\n");
        // Just the row is compared for this kind. `at(1)` throws if the file holds no second line,
        // which fails the test instead of reading past the end.
        TZLogService::itemUse(std::string("c1"), std::string("宝石"), 1, root);
        EXPECT_EQ(lines(readFile(logFile(root, "propsexpend.log"))).at(1),
                  commonRow() + SEP + join({"acc-7", "s12", "31", "c1", "宝石", "1"}));
    }
    // Field counts: the two registration kinds' headers carry one empty name more than their rows.
    for (const auto &[file, headerCount, rowCount] :
         {std::tuple<const char *, size_t, size_t>{"registerbut.log", 13, 12}, {"register.log", 14, 13}}) {
        // There are ten common fields, so "registerbut.log" has 10 + 2 names + 1 empty = 13 in the
        // header and 12 in the row, and "register.log" has 10 + 3 + 1 = 14 and 13.
        const auto text = lines(readFile(logFile("RVX", file)));
        // An assertion and not an expectation, because the lines are indexed without a bounds
        // check below.
        ASSERT_EQ(text.size(), 2u);
        EXPECT_EQ(split(text[0]).size(), headerCount) << file;
        EXPECT_EQ(split(text[0]).back(), "") << file;
        EXPECT_EQ(split(text[1]).size(), rowCount) << file;
    }
    // The nothing-writers.
    TZLogService::durationlogWithPath("RVX");
    TZLogService::upgrade(3, "RVX");
    TZLogService::charge(6.0, std::string("p"), std::string("n"), std::string("i"), std::string("pay"), "RVX");
    EXPECT_EQ(collector.requestsTo(analyticscollector::AnalyticsCollector::kPayment).size(), 0u);
    settlePosts();
    // The three login posts come from "loginbut.log", "login.log" and "rechargebut.log", and the
    // two register posts from the two registration kinds. Each was written once per root, so these
    // counts also show that "RVX" writes post nothing.
    EXPECT_EQ(collector.requestsTo(analyticscollector::AnalyticsCollector::kLogin).size(), 3u);
    EXPECT_EQ(collector.requestsTo(analyticscollector::AnalyticsCollector::kRegister).size(), 2u);
}

// The empty marker file "app.active" in each root separates a first start from later ones. A first
// start writes an activation row and a start row, and a later start writes just the start row.
TEST_F(RecordFilesTest, FirstStartWritesActivationOnceAndPostsItUnderNewRvxOnly)
{
    for (const char *root : {"RVX", "NEWRVX"})
        TZLogService::activeWithPath(root);
    settlePosts();
    for (const char *root : {"RVX", "NEWRVX"}) {
        // The marker is a sibling of the "Log" folder's parent content, directly under the root,
        // and carries no bytes, so its existence is all that it records.
        EXPECT_TRUE(std::filesystem::exists(home + "Documents/" + root + "/app.active"));
        EXPECT_EQ(readFile(home + "Documents/" + root + "/app.active"), "");
        const std::string header = commonHeader() + SEP + "code" + SEP + "version\n";
        // The two files share one header and differ in the code column: 1001 for the activation
        // and 1000 for the start.
        EXPECT_EQ(readFile(logFile(root, "active.log")), header + commonRow() + SEP + "1001" + SEP + "v1.7\n");
        EXPECT_EQ(readFile(logFile(root, "start.log")), header + commonRow() + SEP + "1000" + SEP + "v1.7\n");
    }
    const auto posts = collector.requestsTo(analyticscollector::AnalyticsCollector::kActivate);
    // Two roots were activated but one post is expected. The assertion guards `posts[0]` below.
    ASSERT_EQ(posts.size(), 1u);
    const auto fields = analyticscollector::AnalyticsCollector::formFields(posts[0].body);
    std::vector<std::string> names;
    for (const auto &field : fields)
        names.push_back(field.first);
    // The names are compared as an ordered list, so adding, dropping or reordering a form field
    // fails here even if the values stay right.
    EXPECT_EQ(names, (std::vector<std::string>{"bundleid", "uid", "secretkey", "devicetype", "devicesystem", "image", "ip",
                                               "jailbroken", "version", "network", "operator"}));
    EXPECT_EQ(analyticscollector::AnalyticsCollector::field(posts[0].body, "jailbroken"), "0");

    // A second start: one more start row, nothing else.
    host::WallClock::advance(60);
    // Taken after the clock moved, so a rewrite of the activation file with a new time would
    // differ from this copy.
    const std::string activeBefore = readFile(logFile("NEWRVX", "active.log"));
    for (const char *root : {"RVX", "NEWRVX"})
        TZLogService::activeWithPath(root);
    settlePosts();
    // Three lines are the header and two start rows, which shows that the second start appended
    // without repeating the header.
    EXPECT_EQ(lines(readFile(logFile("NEWRVX", "start.log"))).size(), 3u);
    EXPECT_EQ(readFile(logFile("NEWRVX", "active.log")), activeBefore);
    EXPECT_EQ(collector.requestsTo(analyticscollector::AnalyticsCollector::kActivate).size(), 1u);
}

// A post must not depend on which branch of the file writing ran: making the folder, making the
// file or appending. Each of the five writers goes through all three states.
TEST_F(RecordFilesTest, NewRvxRecordsPostWhetherTheFolderOrFileWasMadeOrARowAppended)
{
    using C = analyticscollector::AnalyticsCollector;
    struct Step
    {
        void (*write)(const std::string &);
        const char *file;
        // The collector route on which this writer's post is counted. The recharge click is
        // counted on the login route, like the two login writers.
        const char *route;
    } steps[] = {
        {TZLogService::loginWithPath, "login.log", C::kLogin},
        {TZLogService::loginClickWithPath, "loginbut.log", C::kLogin},
        {TZLogService::onChargeClickWithPath, "rechargebut.log", C::kLogin},
        {TZLogService::registerWithPath, "register.log", C::kRegister},
        {TZLogService::registerClickWithPath, "registerbut.log", C::kRegister},
    };
    // Running totals over all steps, since the collector keeps earlier requests. Each "NEWRVX"
    // write adds one and each "RVX" write adds nothing, so the loops end at 3 x 3 = 9 logins and 2
    // x 3 = 6 registrations.
    size_t logins = 0, registrations = 0;
    for (const Step &step : steps) {
        for (int round = 0; round < 3; ++round) {
            // Round 0 makes the folder, round 1 only the file, round 2 appends.
            if (round == 0)
                std::filesystem::remove_all(home + "Documents/NEWRVX/Log");
            if (round == 1)
                std::filesystem::remove(logFile("NEWRVX", step.file));
            step.write("NEWRVX");
            // Writing under the other root in the same round makes a stray post from it show up at
            // once as a count that is one too high.
            step.write("RVX");
            (std::string(step.route) == C::kLogin ? logins : registrations) += 1;
            // Settling in every round ties a wrong count to the writer and round named in the
            // failure message.
            settlePosts();
            EXPECT_EQ(collector.requestsTo(C::kLogin).size(), logins) << step.file << " round " << round;
            EXPECT_EQ(collector.requestsTo(C::kRegister).size(), registrations) << step.file << " round " << round;
        }
        // Round 1 left a new header and row, and round 2 added a row, which makes three lines.
        // This has to be checked inside the loop because the next step's round 0 deletes the whole
        // folder.
        EXPECT_EQ(lines(readFile(logFile("NEWRVX", step.file))).size(), 3u) << step.file;
    }
    // None of these writers may count as an activation, whichever root or file state it met.
    EXPECT_EQ(collector.requestsTo(C::kActivate).size(), 0u);
}

// Some writers fill empty session values with defaults and store them back, so writing a record
// can change later ones. The order of the steps matters, because each part starts from the values
// the part before it left.
TEST_F(RecordFilesTest, SessionValueDefaultsAreAppliedAndKept)
{
    TZRVXGameinfo *info = TZRVXGameinfo::sharedInstance();
    // An empty account and an absent realm are both treated as missing, so the two forms are
    // covered in one write.
    info->setAppaccountid(std::string(""));
    info->setAppgamerealm(std::nullopt);
    info->setUserID(std::string("from-setter"));
    TZLogService::loginWithPath("RVX");
    // Index 10 is the first column after the ten common ones, so 10, 11 and 12 are the account,
    // realm and user columns of "login.log".
    auto row = split(lines(readFile(logFile("RVX", "login.log"))).at(1));
    EXPECT_EQ(row.at(10), deviceId) << "an empty account writes the device identifier";
    EXPECT_EQ(row.at(11), "默认分区");
    EXPECT_EQ(row.at(12), "from-setter");
    EXPECT_EQ(info->appaccountid(), std::optional<std::string>(deviceId)) << "and keeps it";

    // The user default "userid" beats what setUserID stored.
    host::UserDefaultsStore::standard().setString("userid", "from-defaults");
    TZLogService::registerWithPath("RVX");
    EXPECT_EQ(split(lines(readFile(logFile("RVX", "register.log"))).at(1)).at(10), "from-defaults");
    // The user default is also copied into the session values, replacing "from-setter", so it
    // stays visible to readers of `userID`.
    EXPECT_EQ(info->userID(), std::optional<std::string>("from-defaults"));

    // The writers without defaults change nothing.
    info->setAppaccountid(std::string(""));
    TZLogService::loginClickWithPath("RVX");
    EXPECT_EQ(info->appaccountid(), std::optional<std::string>(""));

    // With the flag off the online writer changes nothing at all.
    info->setAppgamerealm(std::string(""));
    TZLogService::onlineWithPath("NEWRVX");
    // The values matter as much as the missing file: had the defaults been applied before the flag
    // was tested, the account and realm would no longer be empty.
    EXPECT_FALSE(std::filesystem::exists(logFile("NEWRVX", "online.log")));
    EXPECT_EQ(info->appaccountid(), std::optional<std::string>(""));
    EXPECT_EQ(info->appgamerealm(), std::optional<std::string>(""));

    // The flag is global, so it is put back right after the one call that needs it, before an
    // assertion could end the test early.
    ONLINE_FLAG.store(true);
    TZLogService::onlineWithPath("NEWRVX");
    ONLINE_FLAG.store(false);
    const auto text = lines(readFile(logFile("NEWRVX", "online.log")));
    ASSERT_EQ(text.size(), 2u);
    // Ten common columns plus nine of its own give 19, so its own values start at index 10.
    EXPECT_EQ(split(text[0]).size(), 19u);
    const auto online = split(text[1]);
    ASSERT_EQ(online.size(), 19u);
    EXPECT_EQ(online[10], model);
    EXPECT_TRUE(isTwoDecimals(online[11], "%")) << online[11];
    EXPECT_EQ(online[12], "0") << "bus frequency / 1000";
    EXPECT_TRUE(isTwoDecimals(online[13])) << online[13];
    EXPECT_TRUE(isTwoDecimals(online[14])) << online[14];
    // The realm was emptied above, so index 15 shows the default realm, followed by the user from
    // the user defaults, the record code and the version.
    EXPECT_EQ(std::vector<std::string>(online.begin() + 15, online.end()),
              (std::vector<std::string>{"默认分区", "from-defaults", "9950", "v1.7"}));
}

// The first line of "event.log" is built from a stored prefix and not from the common header. The
// test follows that prefix from absent, through a "#" text, to its recomposed form.
TEST_F(RecordFilesTest, EventTextsAndTheSessionPrefix)
{
    // Before any "#" line the prefix fields are absent values.
    TZLogService::event(join({"20140612160000", "PB06"}), "NEWRVX");
    auto text = lines(readFile(logFile("NEWRVX", "event.log")));
    ASSERT_EQ(text.size(), 2u);
    // With no prefix stored, the first five fields read "(null)", the user field is "0", and the
    // last two are still filled in.
    EXPECT_EQ(text[0], join({"(null)", "(null)", "(null)", "(null)", "(null)", "0", "appstore", "1.0.13"}));
    EXPECT_EQ(text[1], join({"20140612160000", "PB06"}));
    // The file must be gone so that the next event creates it and writes the new prefix as its
    // first line. It also makes the check that the "#" text creates no file meaningful.
    std::filesystem::remove_all(home + "Documents/NEWRVX/Log");

    // A "#" text only becomes the prefix.
    TZRVXGameinfo::sharedInstance()->setUserID(std::string("u9"));
    const std::string hashLine = join({"#KEY1", "2_1_0", "iPhone OS7.0", "ch01", deviceId, "sdkuser", "1.0.13"});
    TZLogService::event(hashLine, "NEWRVX");
    EXPECT_FALSE(std::filesystem::exists(logFile("NEWRVX", "event.log")));
    // Stored as given plus a line end. The recomposing happens later, when a record is written.
    EXPECT_EQ(TZRVXGameinfo::sharedInstance()->prefixStr(), std::optional<std::string>(hashLine + "\n"));

    TZLogService::event(join({"20140612160001", "0", "110011", "弹出登录窗口"}), "NEWRVX");
    TZLogService::event(join({"20140612160002", "PA04_MIM"}), "NEWRVX");
    text = lines(readFile(logFile("NEWRVX", "event.log")));
    ASSERT_EQ(text.size(), 3u);
    // Compared with `hashLine`, "2_1_0" loses its underscores, the user set in the session
    // replaces "sdkuser", and "appstore" is inserted before the version, so seven fields become
    // eight.
    const std::string prefix = join({"#KEY1", "210", "iPhone OS7.0", "ch01", deviceId, "u9", "appstore", "1.0.13"});
    EXPECT_EQ(text[0], prefix);
    EXPECT_EQ(split(text[0]).size(), 8u);
    EXPECT_EQ(text[1], join({"20140612160001", "0", "110011", "弹出登录窗口"}));
    EXPECT_EQ(text[2], join({"20140612160002", "PA04_MIM"}));
    // Writing the file also replaces the stored prefix with the recomposed line, line end
    // included.
    EXPECT_EQ(TZRVXGameinfo::sharedInstance()->prefixStr(), std::optional<std::string>(prefix + "\n"));
    EXPECT_FALSE(std::filesystem::exists(logFile("RVX", "event.log")));

    // A short "#" line: the missing fields read as absent values instead of past its end.
    EXPECT_EQ(TZLogService::recomposedPrefix(std::string("#K") + SEP + "1_0\n"),
              join({"#K", "10", "(null)", "(null)", "(null)", "u9", "appstore", "1.0.13"}) + "\n");

    // A value holding the separator or a line end is written unchanged.
    TZLogService::event(std::string("a\nb"), "NEWRVX");
    // The file had three lines, and this single record takes two, so the count becomes five. A
    // reader of the file cannot take one line to be one record.
    EXPECT_EQ(lines(readFile(logFile("NEWRVX", "event.log"))).size(), 5u);
}

// The prefix line here has seven fields, not the eight of "event.log": "appstore" replaces "ch01"
// instead of being added, and the user comes from the user default "userid".
TEST_F(RecordFilesTest, GameStepsHaveTheirOwnPrefixLine)
{
    host::UserDefaultsStore::standard().setString("userid", "dev-user");
    TZRVXGameinfo::sharedInstance()->setPrefixStr(
        join({"#KEY1", "2_1_0", "iPhone OS7.0", "ch01", deviceId, "sdkuser", "1.0.13"}) + "\n");
    TZLogService::eventNew(std::string("LOGIN_OK"), "NEWRVX");
    // An absent step still writes a row, with "(null)" in place of the name.
    TZLogService::eventNew(std::nullopt, "NEWRVX");
    const auto text = lines(readFile(logFile("NEWRVX", "gameevent.log")));
    ASSERT_EQ(text.size(), 3u);
    EXPECT_EQ(text[0], join({"#KEY1", "210", "iPhone OS7.0", "appstore", deviceId, "dev-user", "1.0.13"}));
    // The row starts with the time as fourteen digits, then the step name with an underscore in
    // front, then the device model.
    const auto row = split(text[1]);
    ASSERT_EQ(row.size(), 7u);
    EXPECT_EQ(row[0], "20140612160000");
    EXPECT_EQ(row[1], "_LOGIN_OK");
    EXPECT_EQ(row[2], model);
    EXPECT_EQ(split(text[2])[1], "_(null)");
}

} // namespace
