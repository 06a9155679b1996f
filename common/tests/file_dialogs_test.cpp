// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/file_dialogs.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <limits>

#include "common/qt_translation.h"

namespace {

// Checks that the Russian translations load and that texts and file sizes come out through them.
// The suite installs both translations once on the running application, which must exist by then,
// and the tests look texts up there: the bundle's translator is asked first and Qt's answers what
// it lacks. The size test goes through the same translators, so it too depends on the
// installation.
class BundleTranslationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { installed = InstallQtRussianTranslation(*QCoreApplication::instance()); }
  static inline bool installed = false;
};

TEST_F(BundleTranslationTest, QtsAndTheBundlesOwnAreFoundBesideTheProgram) {
  EXPECT_TRUE(installed) << "looked in " << BundleTranslationsFolder().toStdString();
  // What the bundle's own mends, over Qt's Russian.
  const struct {
    const char* context;
    const char* source;
    const char* disambiguation;
    const char* shown;
  } mends[] = {
      {"QAbstractFileIconProvider", "Folder", "All other platforms", "Папка"},
      {"QAbstractFileIconProvider", "Drive", nullptr, "Диск"},
      {"QFileDialog", "Show ", nullptr, "Столбец: "},
      {"QPlatformTheme", "OK", nullptr, "ОК"},
      // Qt's own Russian still shows beneath.
      {"QPlatformTheme", "Cancel", nullptr, "Отмена"},
      {"QFileSystemModel", "Date Modified", nullptr, "Дата изменения"},
  };
  for (const auto& m : mends)
    EXPECT_EQ(QCoreApplication::translate(m.context, m.source, m.disambiguation), QString::fromUtf8(m.shown))
        << m.context << " " << m.source;
}

// Russian picks the plural by the last two digits: 21 takes the form of 1 and 22 that of 2, but
// 11, 12, 14, 111 and 112 take the form of 5. From 1024 on the size is divided until it is below
// 1024: 3000000 gives 2929.69, then 2.86 in the second unit.
TEST_F(BundleTranslationTest, SizesReadAsRussianSays) {
  const QLocale russian(QLocale::Russian, QLocale::Russia);
  const struct {
    qint64 bytes;
    const char* text;
  } cases[] = {
      {0, "0 байт"},          {1, "1 байт"},          {2, "2 байта"},          {3, "3 байта"},
      {4, "4 байта"},         {5, "5 байт"},          {8, "8 байт"},           {11, "11 байт"},
      {12, "12 байт"},        {14, "14 байт"},        {21, "21 байт"},         {22, "22 байта"},
      {101, "101 байт"},      {111, "111 байт"},      {112, "112 байт"},       {1023, "1023 байта"},
      {1024, "1,00 КБ"},      {2000, "1,95 КБ"},      {3000000, "2,86 МБ"},    {5368709120, "5,00 ГБ"},
      {1LL << 40, "1,00 ТБ"}, {1LL << 50, "1,00 ПБ"}, {std::numeric_limits<qint64>::max(), "8,00 ЭБ"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileSizeText(c.bytes, russian), QString::fromUtf8(c.text)) << c.bytes;
  // The locale argument changes just the decimal mark; the unit still comes from the installed
  // translation.
  EXPECT_EQ(FileSizeText(2000, QLocale::c()), QStringLiteral("1.95 КБ")) << "the number in the system's form";
}

}  // namespace
