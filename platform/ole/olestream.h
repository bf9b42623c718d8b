#pragma once
// The ".ole" layout: one container's object rectangle and the compound file image of its object.
#include "streams.h"

#include <QByteArray>
#include <cstdint>

// What one ".ole" file holds; an empty image means the container holds no object.
struct TOleStreamImage {
    std::int16_t left = 0, top = 0, right = 0, bottom = 0;
    QByteArray image;
};

// Writes the rectangle, the image's length and the image from the stream's position.
void WriteOleStream(TStream &stream, const TOleStreamImage &content);
// The largest object image read, 256 MiB: an image is held in memory whole while it is read.
constexpr std::int32_t OleImageLimit = 256 * 1024 * 1024;

// Reads the layout from the stream's position; a length of 0 or less gives an empty image.
// Raises EReadError when the stream ends inside the rectangle, the length or the image, and
// for an image larger than OleImageLimit (before taking any memory for it).
TOleStreamImage ReadOleStream(TStream &stream);
