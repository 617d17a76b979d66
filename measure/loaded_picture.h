#pragma once

#include <memory>

#include "measure/formats/sheet_reader.h"
#include "measure/sheet.h"

namespace tavo {

// The reader's own files reach the loaded picture (formats/sheet_reader.h)
// through here.
struct SheetPictureAccess {
    static std::shared_ptr<const LoadedPicture> Loaded(const SheetPicture& picture)
    {
        return picture.loaded_;
    }
};

} // namespace tavo
