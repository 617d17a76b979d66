/*
 * Each test builds its own SheetList, changes it through adds, deletions, edits or clears, and
 * compares what it then reports with literal values. No state passes between tests, so their order
 * does not matter. Numbers and Paths each flatten one column of the rows into a vector, so a
 * single comparison checks row count, order and content together. The selected-file and count
 * texts are checked separately because they follow rules of their own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/sheet_list.h"

namespace {

using tavo::SheetList;

std::vector<std::string> Numbers(const SheetList& list)
{
    std::vector<std::string> numbers;
    for (const auto& row : list.Rows()) {
        numbers.push_back(row.number);
    }
    return numbers;
}

std::vector<std::string> Paths(const SheetList& list)
{
    std::vector<std::string> paths;
    for (const auto& row : list.Rows()) {
        paths.push_back(row.path);
    }
    return paths;
}

TEST(SheetList, StartsEmpty)
{
    SheetList list;
    EXPECT_EQ(list.RowCount(), 0);
    EXPECT_EQ(list.SelectedFileText(), "");
    EXPECT_EQ(list.CountText(), "0");
}

TEST(SheetList, OneFileShowsItsPathAndIsNumberedByTheNewCount)
{
    SheetList list;
    list.AddOne("/sheets/a.bmp");
    list.AddOne("/sheets/a.bmp"); // the same file twice: two rows, two numbers
    EXPECT_EQ(Numbers(list), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"/sheets/a.bmp", "/sheets/a.bmp"}));
    EXPECT_EQ(list.SelectedFileText(), "/sheets/a.bmp");
    EXPECT_EQ(list.CountText(), "2");
}

TEST(SheetList, SeveralFilesKeepTheirOrderAndAreCountedInTheDisplay)
{
    SheetList list;
    list.AddOne("/s/first.bmp");
    // The .txt path must be kept, since adding does not filter by extension. One row exists
    // already, so these three take 2, 3 and 4.
    list.AddSeveral({"/s/c.bmp", "/s/not-a-picture.txt", "/s/a.bmp"});
    EXPECT_EQ(Numbers(list), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(Paths(list),
        (std::vector<std::string>{"/s/first.bmp", "/s/c.bmp", "/s/not-a-picture.txt", "/s/a.bmp"}));
    // Counts the three files of the last add, not the four rows now listed.
    EXPECT_EQ(list.SelectedFileText(), "[3 files scelti]");
    EXPECT_EQ(list.CountText(), "4");
}

TEST(SheetList, ClearEmptiesTheDisplaysAndRestartsTheNumbers)
{
    SheetList list;
    list.Clear(); // on an empty list too
    EXPECT_EQ(list.SelectedFileText(), "");
    EXPECT_EQ(list.CountText(), "0");

    list.AddSeveral({"/a.bmp", "/b.bmp"});
    list.Clear();
    EXPECT_EQ(list.RowCount(), 0);
    EXPECT_EQ(list.SelectedFileText(), "");
    EXPECT_EQ(list.CountText(), "0");
    list.AddOne("/c.bmp");
    EXPECT_EQ(Numbers(list), (std::vector<std::string>{"1"}));
}

// The numbering rule: rows are never renumbered, so a deletion leaves a gap and
// a later row repeats a number; the remembered position keeps naming whatever
// row moved into it.
TEST(SheetList, NumbersAreNeverRenumbered)
{
    SheetList list;
    list.AddOne("/1.bmp");
    list.AddOne("/2.bmp");
    list.AddOne("/3.bmp");
    EXPECT_EQ(Numbers(list), (std::vector<std::string>{"1", "2", "3"}));

    // Positions start at 0, so this removes /2.bmp. ASSERT stops the test here on failure, as the
    // later expectations build on this deletion.
    ASSERT_TRUE(list.DeleteAt(1));
    EXPECT_EQ(Numbers(list), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(list.CountText(), "2");
    EXPECT_EQ(list.SelectedFileText(), "");

    // Two rows remain, so the new count is 3 and that number appears twice.
    list.AddOne("/4.bmp");
    EXPECT_EQ(Numbers(list), (std::vector<std::string>{"1", "3", "3"}));

    ASSERT_TRUE(list.DeleteAt(1));
    EXPECT_EQ(Numbers(list), (std::vector<std::string>{"1", "3"}));
    // Both candidates were numbered 3; only the paths show that /3.bmp went and /4.bmp stayed.
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"/1.bmp", "/4.bmp"}));
}

TEST(SheetList, DeletingAtAPositionThatNamesNoRowDoesNothing)
{
    SheetList list;
    list.AddSeveral({"/a.bmp", "/b.bmp"});
    // Two rows make 0 and 1 valid; 2 is the first position past the end.
    for (std::int32_t position : {-1, 2, 7}) {
        EXPECT_FALSE(list.DeleteAt(position)) << position;
        EXPECT_EQ(list.RowCount(), 2);
        // A successful deletion blanks this text, so a refused one must leave it alone.
        EXPECT_EQ(list.SelectedFileText(), "[2 files scelti]");
        EXPECT_EQ(list.CountText(), "2");
    }
}

TEST(SheetList, EditingANumberChangesOnlyItsText)
{
    SheetList list;
    list.AddSeveral({"/a.bmp", "/b.bmp"});
    list.EditNumber(0, "uno");
    EXPECT_EQ(Numbers(list), (std::vector<std::string>{"uno", "2"}));
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"/a.bmp", "/b.bmp"}));
    EXPECT_EQ(list.CountText(), "2");
    EXPECT_EQ(list.SelectedFileText(), "[2 files scelti]");
}

} // namespace
