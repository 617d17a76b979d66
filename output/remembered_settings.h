#pragma once

#include <QString>

class QWidget;

namespace tavo {

// What the program remembers from one start to the next: the size and place
// of its windows, the main window's last folder and sheet type. It lives in
// the user's settings (QSettings, ~/.config/Orvanni/TAVO.ini); with nothing
// remembered, every window starts as it always has.
namespace remembered {

// The windows, each under its own name.
inline constexpr char kMainWindow[] = "mainWindow";
inline constexpr char kSheetViewer[] = "sheetViewer";
inline constexpr char kNameplate[] = "nameplate";

// Puts the window back where and as large as it was last left (maximised
// too); false, leaving it untouched, when nothing is remembered for it.
bool RestoreWindow(QWidget* window, const char* name);
// Remembers the window's size and place, as it is now.
void RememberWindow(const QWidget* window, const char* name);

// The folder "Aggiungi ..." showed last; empty when none is remembered.
QString LastFolder();
void RememberLastFolder(const QString& folder);

// The index of the sheet type picked last; -1 when none is remembered.
int SheetType();
void RememberSheetType(int index);

// The ink threshold picked last, beside the sheet type: its rule's word as
// lisanza-report takes it ("black", "128", "otsu", "otsu-pooled"); empty when
// none is remembered.
inline constexpr char kThresholdKey[] = "mainWindow/threshold";
QString Threshold();
void RememberThreshold(const QString& word);

// The margins picked last, beside the threshold: their word as lisanza-report
// takes it ("20,15,20,25mm"); empty for none, and when none is remembered.
inline constexpr char kMarginsKey[] = "mainWindow/margins";
QString Margins();
void RememberMargins(const QString& word);

} // namespace remembered

} // namespace tavo
