/*
 * Loads images by their content into shared Pictures. A null, missing or folder path, or
 * unreadable data, gives nullptr, and FromResources first looks the name up in the resources
 * folder.
 */
#include "picture.h"

#include <QIcon>
#include <QImageReader>
#include <QPixmap>

// The icon is made afresh from the image on each call.
QIcon Picture::Icon() const { return QIcon(QPixmap::fromImage(image_)); }

PicturePtr Picture::Open(const FolderItemPtr& file)
{
    if (!file || !file->Exists() || file->Directory())
        return nullptr;
    QImageReader reader(file->NativePath());
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull())
        return nullptr;
    return std::make_shared<Picture>(std::move(image));
}

PicturePtr Picture::FromResources(const std::string& name)
{
    FolderItemPtr folder = SpecialFolder::Resources();
    if (!folder)
        return nullptr;
    return Open(folder->Child(name));
}
