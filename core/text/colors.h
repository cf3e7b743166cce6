#pragma once
// Colours as the platform's 32-bit values (0x00BBGGRR, red in the low byte), the
// form kept in settings and files, and pen style numbers; converted to Qt types
// only for painting.

#include <QColor>
#include <Qt>
#include <cstdint>

using TColor = int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;

// Opaque colour from the low three bytes; the high byte is ignored.
QColor ColorToQColor(TColor color);
// Red, green and blue of the colour; alpha is dropped.
TColor QColorToColor(const QColor& color);

// 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 clear; other numbers solid.
Qt::PenStyle PenStyleToQt(int style);
