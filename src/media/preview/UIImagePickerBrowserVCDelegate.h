#pragma once

class UIImagePickerBrowserVC;

// What the picked-image preview tells its host: the user confirmed (the
// host reads sourceImage, sends it and closes the picking), or cancelled.
class UIImagePickerBrowserVCDelegate {
public:
    virtual ~UIImagePickerBrowserVCDelegate() = default;
    virtual void imagePickerBrowserDidFinish(UIImagePickerBrowserVC& browser) = 0;
    virtual void imagePickerBrowserDidCancel(UIImagePickerBrowserVC& browser) {}
};
