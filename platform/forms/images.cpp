#include "images.h"

#include "icons.h"

#include <QJsonValue>
#include <QLabel>

namespace {

const TRegisterClass<TImage> imageClass(
    "TImage", "TControl",
    {Property<TImage>("Picture",
                      [](TImage &i, const QJsonValue &v, TReader &r) { i.setPicture(ReadPictureName(r, v)); }),
     Property("Stretch", &TImage::setStretch, &TReader::boolean)});

// The size the pictures are drawn at when they are not stretched.
constexpr int pictureSize = 32;

} // namespace

TImage::TImage(TComponent *owner) : TControl(owner, new QLabel)
{
    label()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setBounds(0, 0, 105, 105);
}

QLabel *TImage::label() const
{
    return static_cast<QLabel *>(widget());
}

void TImage::setPicture(const String &name)
{
    BuiltInIcon(name, pictureSize); // fails for an unknown name before anything changes
    picture_ = name;
    showPicture();
}

void TImage::setStretch(bool stretch)
{
    stretch_ = stretch;
    showPicture();
}

void TImage::applyBounds()
{
    TControl::applyBounds();
    showPicture();
}

// A stretched picture is drawn afresh at the control's size, so it stays sharp.
void TImage::showPicture()
{
    if (picture_.empty()) {
        label()->clear();
        return;
    }
    QSize size = stretch_ ? QSize(width(), height()) : QSize(pictureSize, pictureSize);
    int side = std::max(1, std::min(size.width(), size.height()));
    label()->setPixmap(BuiltInIcon(picture_, side).pixmap(side, side));
}
