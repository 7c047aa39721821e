#pragma once
// Picture: an image read from a file, shared by reference (PicturePtr). A file
// that is missing or holds no readable image gives nullptr, which every user
// (canvas backdrop, button icon) treats as "no picture".
// The format is read from the file's content, not from its name.
#include <memory>
#include <string>
#include <QImage>
#include "platform/core/folderitem.h"

class QIcon;
class Picture;
using PicturePtr = std::shared_ptr<Picture>;

class Picture {
public:
    explicit Picture(QImage image) : image_(std::move(image)) {}
    const QImage& Image() const { return image_; }
    QIcon Icon() const;

    static PicturePtr Open(const FolderItemPtr& file);
    // A picture of the program's resources folder (SpecialFolder::Resources()).
    static PicturePtr FromResources(const std::string& name);

private:
    QImage image_;
};
