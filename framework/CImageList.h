#pragma once
// An image list the program creates for itself and releases with its owner.
#include <commctrl.h>

#include "framework/CObject.h"
#include "framework/Handle.h"

class CImageList : public CObject {
 public:
  bool Create(int cx, int cy, UINT flags, int initial, int grow) {
    m_images.Reset(::ImageList_Create(cx, cy, flags, initial, grow));
    return static_cast<bool>(m_images);
  }
  int Add(HICON icon) { return ::ImageList_AddIcon(m_images.Get(), icon); }
  HIMAGELIST GetSafeHandle() const { return m_images.Get(); }

 private:
  ImageListHandle m_images;
};
