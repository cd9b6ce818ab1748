/*
 * Checks the parser that turns a resource script into a ResourceSet of dialogs, menus, strings and
 * bitmaps. Most tests parse one shared sample afresh and look up what it should hold; a table of
 * faulty scripts checks that each is refused with a message naming the line or the fault. The last
 * test goes through a real file, which brings in line endings, encoding and the folder against
 * which bitmap paths are resolved.
 */
#include "rc/resource_script.h"
#include "test_names.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The tests below depend on its exact ids, order and counts. It mixes cases on purpose: numbered
// and named dialogs, repeated -1 controls, a # comment after a statement, escaped quotes, a nested
// popup, and bitmap paths with and without a ":/" prefix.
const char* const kSample = R"(# a small program
dialog 503
  caption "Enter Search Parameters"   # trailing comment
  style popup modalframe caption sysmenu
  font 10 "System"
  position 0 0
  size 299 176
  control 106 edit "*.*" 11 20 276 12 border tabstop AutoHScroll uppercase
  control 1 button "&OK" 97 158 32 12 defpushbutton tabstop
  control -1 static "a \"quoted\" label" 1 2 3 4
  control -1 static "second label" 1 2 3 4
end

dialog dlg_Welcome
  caption "Welcome"
  menu 800
end

menu 800
  popup "Action"
    item 802 "&Setup"
    separator
    popup "More"
      item 900 "Deep"
    end
    item 805 "E&xit"
  end
end

strings
  802 "Setup search/edit parameters"
  808 "Display copyright & version info"
end

bitmap 508 "program-logo.png"
bitmap 509 ":/elsewhere/maker.png"
)";

// Uses EXPECT because ASSERT would need a function that returns void. After a parse error the test
// therefore goes on with whatever the set holds, and its own pointer checks have to stop it. The
// ":/prog" argument is the folder for relative bitmap paths.
rc::ResourceSet parsed(const char* text)
{
    rc::ResourceSet set;
    QString error;
    EXPECT_TRUE(rc::parseScript(QString::fromUtf8(text), QStringLiteral(":/prog"), set, &error))
        << error.toStdString();
    return set;
}

TEST(ResourceScript, DialogTemplateKeepsEveryField)
{
    const rc::ResourceSet set = parsed(kSample);
    const rc::DialogTemplate* d = set.dialog(503);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->caption, QStringLiteral("Enter Search Parameters"));
    EXPECT_TRUE(d->style.has(u"modalframe"));
    EXPECT_FALSE(d->style.has(u"thickframe"));
    EXPECT_EQ(d->fontPoints, 10);
    EXPECT_EQ(d->fontFace, QStringLiteral("System"));
    // The sample's dialog 503 has no menu line, and that must stay distinct from having a menu
    // with some id.
    EXPECT_FALSE(d->menu.has_value());
    EXPECT_EQ(d->box, QRect(0, 0, 299, 176));
    // Must stop the test on a wrong count, since controls[2] and controls[3] are indexed below.
    ASSERT_EQ(d->controls.size(), 4u);

    const rc::ControlTemplate* path = d->control(106);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->className, QStringLiteral("edit"));
    EXPECT_EQ(path->text, QStringLiteral("*.*"));
    EXPECT_EQ(path->box, QRect(11, 20, 276, 12));
    EXPECT_TRUE(path->style.has(u"autohscroll"));  // style words compare without case
    EXPECT_TRUE(path->style.has(u"UPPERCASE"));

    EXPECT_EQ(d->controls[2].text, QStringLiteral("a \"quoted\" label"));
    EXPECT_EQ(d->controls[3].id, -1);  // unnamed controls may repeat
}

// A lookup that finds nothing returns null, for numbers and names alike. The dialog's menu is kept
// as an id, to be looked up separately with menu().
TEST(ResourceScript, TemplatesFoundByNumberAndByNameInAnyCase)
{
    const rc::ResourceSet set = parsed(kSample);
    EXPECT_NE(set.dialog(rc::ResourceId("dlg_Welcome")), nullptr);
    EXPECT_NE(set.dialog(rc::ResourceId("DLG_WELCOME")), nullptr);
    EXPECT_NE(set.dialog(rc::ResourceId("503")), nullptr);  // a decimal name is the number
    EXPECT_EQ(set.dialog(502), nullptr);
    EXPECT_EQ(set.dialog(rc::ResourceId("dlg_InstallTo")), nullptr);
    ASSERT_NE(set.dialog("dlg_Welcome"), nullptr);
    EXPECT_EQ(set.dialog("dlg_Welcome")->menu, rc::ResourceId(800));
}

// The top level has one popup whose four entries keep the script's order: item, separator, popup,
// item. The nested popup's "end" must close only itself, or "E&xit" would land on the wrong level.
// The ASSERT on each size guards the indexing after it.
TEST(ResourceScript, MenuNestsPopupsInOrder)
{
    const rc::ResourceSet set = parsed(kSample);
    const rc::MenuTemplate* m = set.menu(800);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->items.size(), 1u);
    const rc::MenuItem& action = m->items[0];
    EXPECT_EQ(action.kind, rc::MenuItem::Kind::Popup);
    EXPECT_EQ(action.text, QStringLiteral("Action"));
    ASSERT_EQ(action.items.size(), 4u);
    EXPECT_EQ(action.items[0].command, 802);
    EXPECT_EQ(action.items[1].kind, rc::MenuItem::Kind::Separator);
    ASSERT_EQ(action.items[2].items.size(), 1u);
    EXPECT_EQ(action.items[2].items[0].command, 900);
    EXPECT_EQ(action.items[3].text, QStringLiteral("E&xit"));
}

TEST(ResourceScript, StringsAndBitmaps)
{
    const rc::ResourceSet set = parsed(kSample);
    EXPECT_EQ(set.string(808), QStringLiteral("Display copyright & version info"));
    // string() gives an empty QString for an unknown id, so only hasString() can tell a missing
    // string from an empty one.
    EXPECT_FALSE(set.hasString(806));
    EXPECT_EQ(set.string(806), QString());
    ASSERT_NE(set.bitmap(508), nullptr);
    // A bare file name gets the folder passed to the parser in front; a path that already starts
    // with ":/" is kept as it is.
    EXPECT_EQ(set.bitmap(508)->path, QStringLiteral(":/prog/program-logo.png"));
    EXPECT_EQ(set.bitmap(509)->path, QStringLiteral(":/elsewhere/maker.png"));
}

struct BadScript {
    const char* what;
    const char* text;
    // Any part of the message will do: some rows give the line number, some the wording, some
    // both.
    const char* lineInMessage;
};

class ResourceScriptFaults : public ::testing::TestWithParam<BadScript> {};

// The folder is left empty because a refused script never gets as far as using a bitmap path.
TEST_P(ResourceScriptFaults, AreRefusedWithTheLine)
{
    rc::ResourceSet set;
    QString error;
    EXPECT_FALSE(rc::parseScript(QString::fromUtf8(GetParam().text), QString(), set, &error));
    EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().lineInMessage))) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResourceScriptFaults,
    ::testing::Values(
        BadScript{"unclosed quote", "dialog 1\n  caption \"open\n", "line 2"},
        BadScript{"unclosed dialog", "dialog 1\n", "not closed"},
        BadScript{"end without a block", "end\n", "line 1"},
        BadScript{"dialog twice", "dialog 1\nend\ndialog 1\nend\n", "line 4"},
        BadScript{"control without its height", "dialog 1\n  control 5 button \"a\" 1 2 3\nend\n", "line 2"},
        BadScript{"control id twice",
                  "dialog 1\n  control 5 button \"a\" 1 2 3 4\n  control 5 edit \"\" 1 2 3 4\nend\n",
                  "line 3"},
        BadScript{"string id twice", "strings\n  1 \"a\"\n  1 \"b\"\nend\n", "line 3"},
        BadScript{"string id not a number", "strings\n  x \"a\"\nend\n", "line 2"},
        BadScript{"dialog id not a number", "dialog 2bad\nend\n", "line 1"},
        BadScript{"bitmap without a file", "bitmap 5\n", "line 1"},
        BadScript{"word after a menu item", "menu 1\n  popup \"A\"\n    item 3 \"x\" extra\n  end\nend\n",
                  "line 3"},
        BadScript{"unknown escape", "dialog 1\n  caption \"a\\q\"\nend\n", "line 2"},
        BadScript{"control beyond the dialog units",
                  "dialog 1\n  control 5 button \"a\" 2147483647 0 2 1\nend\n",
                  "line 2: dialog units out of range"},
        BadScript{"size beyond the dialog units", "dialog 1\n  position 10 0\n  size 32768 1\nend\n",
                  "line 3: dialog units out of range"},
        BadScript{"position below the dialog units", "dialog 1\n  position -32769 0\nend\n",
                  "line 2: dialog units out of range"},
        BadScript{"unknown statement", "widget 1\n", "unknown statement"}),
    testnames::ByWhat());

TEST(ResourceScript, LoadsFromAFileAndResolvesBitmapsBesideIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("p.rcs")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // CR LF line ends must not leave a \r in a path or text, and the two bytes C3 A9 must be read
    // as the UTF-8 for é.
    file.write("bitmap 7 \"pic.png\"\r\nstrings\r\n 1 \"caf\xc3\xa9\"\r\nend\r\n");
    // Closing flushes the buffered text; without it loadScript could find an empty file.
    file.close();

    rc::ResourceSet set;
    QString error;
    ASSERT_TRUE(rc::loadScript(file.fileName(), set, &error)) << error.toStdString();
    EXPECT_EQ(set.bitmap(7)->path, dir.filePath(QStringLiteral("pic.png")));
    EXPECT_EQ(set.string(1), QStringLiteral("caf\u00e9"));

    // A file that cannot be opened is reported by name, as there is no line to point to.
    EXPECT_FALSE(rc::loadScript(dir.filePath(QStringLiteral("missing.rcs")), set, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("missing.rcs")));
}

}  // namespace
