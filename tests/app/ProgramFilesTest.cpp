// Where the program's files live: everything beside the program in a writable folder; for an installed,
// read-only folder, what the program writes goes to the user's folder and the shipped files are read in
// place.
#include "common/ProgramFiles.h"
#include "common/GlobalVar.h"
#include "common/Ini.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ProgramFiles, AWritableProgramFolderHoldsEverything) {
    TTestProgramDir dir;
    const TSettings& s = GlobalVar().Settings;
    EXPECT_TRUE(s.UserDir.isEmpty());
    EXPECT_EQ(WritableProgramDir(), s.ProgramDir);
    for (const char* name : {"data.db", "IN4XMLSchema.xml", "Templ/ТД.ott", "columns_dilanky.dat"})
        EXPECT_EQ(ProgramFile(name), s.ProgramDir + '/' + name) << name;
}

TEST(ProgramFiles, AnInstalledFolderSendsWhatTheProgramWritesToTheUser) {
    TTestProgramDir dir;
    QTemporaryDir user;
    GlobalVar().Settings.UserDir = user.path();
    const QString install = GlobalVar().Settings.ProgramDir;
    struct Case {
        const char* name;
        bool user;
    };
    const Case cases[] = {
        {"zemlyar.ini", true},
        {"data.db", true},
        {"ref.db", true},
        {"ADDR.dat", true},
        {"POPUL.dat", true},
        {"NGO.dat", true},
        {"YEARS.dat", true},
        {"AGRO.dat", true},
        {"googleprofile.dat", true},
        {"usercolors.dat", true},
        {"columns_dilanky.dat", true},
        {"columns_ліцензіати.dat", true},
        {"connection_db.string", true},
        {"update_техдокументація.txt", true},
        {"Temp", true},
        {"Temp/123/file.xml", true},
        {"Templ/ТД.ott", true},
        {"Cashe/0123456789", true},
        {"IN4XMLSchema.xml", false},
        {"IN4XMLSchema.names", false},
        {"IN4XMLSchema.xsd", false},
        {"testerxml", false},
        {"zemlyar, керівництво.pdf", false},
        {"MAPINFOW.PRJ", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsUserFile(c.name), c.user) << c.name;
        EXPECT_EQ(ProgramFile(c.name), (c.user ? user.path() : install) + '/' + c.name) << c.name;
    }
    EXPECT_EQ(WritableProgramDir(), user.path());
    GlobalVar().Settings.UserDir.clear();
}

TEST(ProgramFiles, TheUserFolderIsFilledOnceAndNeverOverwritten) {
    // The folders are the ones given, whatever the running program's are.
    QTemporaryDir install;
    QTemporaryDir user;
    TSettings folders;
    folders.ProgramDir = install.path();
    folders.UserDir = user.path() + "/zemlyar";
    WriteBytes(install.filePath("NGO.dat"), "shipped");
    WriteBytes(install.filePath("IN4XMLSchema.xml"), "<x/>");
    QDir(install.path()).mkpath("Templ");
    WriteBytes(install.filePath("Templ/ТД.ott"), "template");

    ASSERT_TRUE(PrepareUserFolder(folders));
    const QString mine = user.path() + "/zemlyar/";
    EXPECT_EQ(ReadBytes(mine + "NGO.dat"), "shipped");
    EXPECT_EQ(ReadBytes(mine + "Templ/ТД.ott"), "template");
    EXPECT_FALSE(QFile::exists(mine + "IN4XMLSchema.xml")) << "shipped files are read in place";
    EXPECT_EQ(ProgramFile(folders, "NGO.dat"), mine + "NGO.dat");
    EXPECT_EQ(ProgramFile(folders, "IN4XMLSchema.xml"), install.filePath("IN4XMLSchema.xml"));
    EXPECT_EQ(WritableProgramDir(folders), folders.UserDir);

    // The user's edits survive a newer installed file; a file the new version adds arrives.
    WriteBytes(mine + "NGO.dat", "edited by the engineer");
    WriteBytes(install.filePath("NGO.dat"), "newer shipped");
    WriteBytes(install.filePath("Templ/Розділ 1.odt"), "new section");
    ASSERT_TRUE(PrepareUserFolder(folders));
    EXPECT_EQ(ReadBytes(mine + "NGO.dat"), "edited by the engineer");
    EXPECT_EQ(ReadBytes(mine + "Templ/Розділ 1.odt"), "new section");
    EXPECT_FALSE(QFile::exists(mine + "NGO.dat.part"));

    // A user's folder that cannot be made (a file stands in its way) is refused with its name.
    WriteBytes(user.filePath("file"), "x");
    folders.UserDir = user.filePath("file/zemlyar");
    const TStatus refused = PrepareUserFolder(folders);
    EXPECT_EQ(refused.Error(), "Не вдалося створити папку користувача: " + folders.UserDir);
}

} // namespace
