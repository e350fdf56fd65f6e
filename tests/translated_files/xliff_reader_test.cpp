/*
 * Reads XLIFF 1.2 and 2.0 texts and compares their strings with tables, then checks that
 * unsuitable documents are refused. In 1.2 a trans-unit gives one string under its own id; in 2.0
 * each segment gives one, under the ids of unit and segment. The line is that of the unit's start
 * tag in both. Documents that must fail go through ExpectParseErrors, which also demands the path
 * and the line in the message.
 */
#include <gtest/gtest.h>

#include "read_helpers.h"

namespace {

using S = TStringState;

TEST(XliffReader, Version12UnitsInlineMarkupStatesAndTranslateNo) {
  const TTranslatedFile file = ReadPath(kFixtures + "/game12.xlf");
  EXPECT_EQ(file.Format, TTranslatedFormat::Xliff12);
  // A target that is present does not make a string translated: "new" has one and still counts as
  // untranslated. A string not to be translated has a state of its own, whatever its target.
  ExpectStrings(file, {
                          {5, "bow", -1, "Take the bow", "Vezmi si luk", S::Translated},
                          {10, "knight", -1, "Black Knight", "Černý rytíř !", S::Translated},
                          {13, "logo", -1, "Zorgoth", "Zorgoth", S::NotToTranslate},
                          {17, "new", -1, "Fire bolt", "Ohnivá střela", S::Untranslated},
                          {21, "missing", -1, "Shield", "", S::Untranslated},
                          {25, "name", -1, "Jon", "Jon", S::NotToTranslate},
                          {27, "thanks", -1, "Thanks", "Díky", S::Translated},
                      });
}

TEST(XliffReader, Version20SegmentsAreStringsOfTheirOwn) {
  const TTranslatedFile file = ReadPath(kFixtures + "/game20.xlf");
  EXPECT_EQ(file.Format, TTranslatedFormat::Xliff20);
  ExpectStrings(file,
                {
                    {4, "intro/s1", -1, "Cast Fire bolt", "Sešli ohnivou střelu", S::Translated},
                    {4, "intro/2", -1, "Health Potion!", "Lektvar zdraví", S::Translated},
                    {4, "intro/3", -1, "Sword", "Meč", S::Untranslated},
                    {19, "brand/1", -1, "Trelvana", "Trelvana", S::NotToTranslate},
                    {22, "empty/1", -1, "Bow", "", S::Untranslated},
                });
}

TEST(XliffReader, ReadsUtf16WithItsMarkAndAVersionFromTheNamespace) {
  TTempFolder folder;
  // The root has no version attribute, so 2.0 has to come from the end of the namespace.
  const QString xml = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
      "<xliff xmlns=\"urn:oasis:names:tc:xliff:document:2.0\"><file id=\"f\">\n"
      "<unit id=\"u\"><segment><source>Sword</source><target>Meč</target></segment></unit>"
      "</file></xliff>");
  std::string bytes = "\xFE\xFF";
  for (const QChar c : xml) {
    // High byte first, as the mark FE FF announces: č, U+010D, is written as 01 0D.
    bytes += static_cast<char>(c.unicode() >> 8);
    bytes += static_cast<char>(c.unicode() & 0xFF);
  }
  ExpectStrings(ReadBytes(folder, "utf16.xliff", bytes),
                {{3, "u/1", -1, "Sword", "Meč", S::Translated}});
}

TEST(XliffReader, APlaceIsTheFirstLineOfTheUnitsStartTag) {
  TTempFolder folder;
  const std::string xml =
      "<xliff version=\"1.2\"><file><body>\n"
      "<trans-unit\n id=\"a\"\n resname=\"A\"><source>Sword</source><target>Meč</target>\n"
      "</trans-unit></body></file></xliff>";
  ExpectStrings(ReadBytes(folder, "lines.xlf", xml), {{2, "a", -1, "Sword", "Meč", S::Translated}});
}

TEST(XliffReader, RefusesWhatItMustNotReadWithTheLine) {
  const std::string unit12 =
      "<xliff version=\"1.2\"><file><body><trans-unit id=\"a\"><source>x</source>";
  const std::vector<TBadFile> cases = {
      {"not well-formed", "<xliff version=\"1.2\">\n<file>\n</xliff>\n", 3, "chybné XML"},
      {"cut off", unit12 + "\n<target>", 2, "chybné XML"},
      {"an internal entity",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE xliff [<!ENTITY a \"aaaaaaaa\"><!ENTITY b "
       "\"&a;&a;&a;&a;\">]>\n<xliff version=\"1.2\">&b;</xliff>",
       2, "DOCTYPE"},
      {"an external entity",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE xliff [<!ENTITY e SYSTEM \"/etc/passwd\">]>\n"
       "<xliff version=\"1.2\"><file><body><trans-unit id=\"a\"><source>&e;</source>"
       "</trans-unit></body></file></xliff>",
       2, "DOCTYPE"},
      {"an undeclared entity", unit12 + "\n<target>&e;</target></trans-unit></body></file></xliff>",
       2, "chybné XML"},
      {"another root", "<?xml version=\"1.0\"?>\n<html><body/></html>", 2, "kořenový prvek <html>"},
      {"another version", "<xliff version=\"3.0\"/>", 1, "verze XLIFF „3.0“"},
      {"a legacy encoding",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\n<xliff version=\"1.2\"/>", 1,
       "kódování „ISO-8859-2“"},
      {"not UTF-8", unit12 + "\n<target>\xE8</target></trans-unit></body></file></xliff>", 2,
       "UTF-8"},
      {"not XML", "msgid \"a\"\nmsgstr \"b\"\n", 1, "chybné XML"},
  };
  ExpectParseErrors("bad.xlf", cases);
}

}  // namespace
