#pragma once

class QFileDialog;

namespace tavo {

// Qt's file dialog sizes the columns of its detail view for English sample
// texts and its places list for a short name, so in Italian the captions
// ("Dimensione"), the sizes ("99,6 MiB") and "Computer" are cut. Widens each
// column to its caption and the size column to the widest size text, and the
// places list to its longest entry, each with the view's margins; before the
// dialog first shows, it grows until its list shows every column. A width the
// user chose that is wider already is kept. Call it once the dialog's options
// are set (its widgets exist only then).
void FitFileDialogColumns(QFileDialog* dialog);

} // namespace tavo
