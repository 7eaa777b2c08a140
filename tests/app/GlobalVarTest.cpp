/*
 * Checks the program-wide settings and number parsing. InitGlobalVar takes the executable's path
 * and fills the single shared GlobalVar() object: the application name and version, and the
 * folders and files derived from the program folder. It also creates the temporary and cache
 * folders. The Read/Write functions for settings go through the ini file named in those settings.
 * They fall back to defaults when the file or a key is missing, and they keep the parts of an
 * existing Windows-1251 file that they do not own.
 */
#include "common/GlobalVar.h"
#include "common/CodePage.h"
#include "common/NumberFormat.h"
#include "common/Settings.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(GlobalVar, FoldersFromTheExecutablePath) {
    TTestProgramDir dir;
    // The doubled slash checks that the derived ProgramDir comes out normalised, with no trailing
    // '/'.
    InitGlobalVar(dir.Path() + "//zemlyar");
    const TSettings& s = GlobalVar().Settings;
    EXPECT_EQ(GlobalVar().AppName, "Zemlyar");
    EXPECT_EQ(GlobalVar().AppVersion, "1.1.260527");
    EXPECT_FALSE(s.ProgramDir.endsWith('/'));
    EXPECT_EQ(s.TempDir, s.ProgramDir + "/Temp");
    EXPECT_EQ(s.IniFile, s.ProgramDir + "/zemlyar.ini");
    EXPECT_EQ(s.TemplatesDir, s.ProgramDir + "/Templ");
    EXPECT_EQ(s.MapsDir, s.ProgramDir + "/Карти");
    EXPECT_TRUE(QDir(s.TempDir).exists());
    EXPECT_TRUE(QDir(s.CacheDir).exists());
    // Same cache name on every start.
    const QString cache = s.CacheDir;
    // A second start from the same folder, written this time with a single slash, must land on the
    // same cache folder. That folder's last path part is 10 characters long.
    InitGlobalVar(dir.Path() + "/zemlyar");
    EXPECT_EQ(GlobalVar().Settings.CacheDir, cache);
    EXPECT_TRUE(cache.startsWith(s.ProgramDir + "/Cashe/"));
    EXPECT_EQ(cache.section('/', -1).size(), 10);
}

TEST(Settings, DefaultsWithoutAnIniFile) {
    TTestProgramDir dir;
    // With no ini file, each reader returns its built-in default: precision "4", both block
    // options off, KmcAlways on, and the default dialog folder.
    EXPECT_EQ(ReadCoordPrecision(), "4");
    EXPECT_FALSE(ReadBlockOption(IniKeys::kBlockAddFptp));
    EXPECT_FALSE(ReadBlockOption(IniKeys::kBlockAddMxmy));
    EXPECT_TRUE(ReadKmcAlways());
    EXPECT_EQ(ReadDialogFolder(1), DefaultDialogFolder());
}

// A file dialog without a remembered folder (or whose folder is gone) starts in the user's documents, or
// home, never in the program's data folder; a remembered folder is kept.
TEST(Settings, DialogsStartInTheUsersFolders) {
    TTestProgramDir dir;
    QTemporaryDir home;
    // DefaultDialogFolder follows HOME and the XDG settings, so both are saved here and put back
    // at the end. Without that, the tests that follow would see the temporary home.
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(DefaultDialogFolder(), home.path()) << "no documents folder: home";
    ASSERT_TRUE(QDir(home.path()).mkpath("Documents"));
    EXPECT_EQ(DefaultDialogFolder(), home.path() + "/Documents");
    EXPECT_EQ(ReadDialogFolder(7), home.path() + "/Documents");
    ASSERT_TRUE(WriteDialogFolder(7, dir.Path()));
    EXPECT_EQ(ReadDialogFolder(7), dir.Path());
    // A remembered folder that does not exist is ignored, and the dialog falls back to Documents
    // again.
    ASSERT_TRUE(WriteDialogFolder(7, dir.File("зникла")));
    EXPECT_EQ(ReadDialogFolder(7), home.path() + "/Documents");
    qputenv("HOME", savedHome);
    if (!savedConfig.isEmpty()) qputenv("XDG_CONFIG_HOME", savedConfig);
}

TEST(Settings, ParsingRulesAndWindows1251File) {
    TTestProgramDir dir;
    // CRLF lines encoded in Windows-1251, with a section and key that the program does not know.
    // "01" reads as the whole number 1, while "1.0" is not a whole number and reads as off.
    WriteBytes(GlobalVar().Settings.IniFile,
               ToCp1251("[INTERFACE]\r\nACT_BLOCK_ADD_FPTP=01\r\nACT_BLOCK_ADD_MXMY=1.0\r\nKmcAlways=0\r\n"
                        "[Інше]\r\nключ=значення\r\n"));
    EXPECT_TRUE(ReadBlockOption(IniKeys::kBlockAddFptp)) << "a whole number equal to 1";
    EXPECT_FALSE(ReadBlockOption(IniKeys::kBlockAddMxmy));
    EXPECT_FALSE(ReadKmcAlways());
    ASSERT_TRUE(WriteCoordPrecision("2"));
    ASSERT_TRUE(WriteDialogFolder(1, "/дані/обмін"));
    // Writing two settings must leave the foreign section's bytes untouched and store the folder
    // under Initial1, also in Windows-1251.
    const QByteArray bytes = ReadBytes(GlobalVar().Settings.IniFile);
    EXPECT_TRUE(bytes.contains(ToCp1251("[Інше]\r\nключ=значення\r\n")));
    EXPECT_TRUE(bytes.contains(ToCp1251("Initial1=/дані/обмін")));
    EXPECT_EQ(ReadCoordPrecision(), "2");
}

TEST(DecimalSeparator, PointParsesCommaDoesNot) {
    bool ok = false;
    EXPECT_DOUBLE_EQ(ParseNumber("1.5", &ok), 1.5);
    EXPECT_TRUE(ok);
    ParseNumber("1,5", &ok);
    EXPECT_FALSE(ok);
    EXPECT_DOUBLE_EQ(QString("1.5").toDouble(&ok), 1.5);
    EXPECT_TRUE(ok);
    // QLocale() is the default locale, which in this run reads a point and rejects a comma, just
    // like ParseNumber.
    EXPECT_DOUBLE_EQ(QLocale().toDouble("1.5", &ok), 1.5);
    EXPECT_TRUE(ok);
    QLocale().toDouble("1,5", &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(std::atof("1.5"), 1.5);
}

} // namespace
