#!/usr/bin/env bash
# Writes tessaro2.ico (the Windows program's icon in Explorer) from the icon
# the program draws for its window, so both stay one picture. Run by hand
# after program_icon.cpp changes; needs the host's Qt development files.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/main.cpp" <<'CPP'
#include "program_icon.h"

#include <QFile>
#include <QGuiApplication>
#include <QBuffer>
#include <QtEndian>

// An .ico file holding one PNG per size.
int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QIcon icon = tessaro::ui::ProgramIcon();
  QList<QByteArray> images;
  const QList<int> sizes{16, 32, 48, 64, 128, 256};
  for (int size : sizes) {
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    icon.pixmap(size, size).toImage().save(&png, "PNG");
    images << png.data();
  }
  QByteArray out;
  auto put16 = [&](quint16 v) { out.append(reinterpret_cast<const char*>(&(v = qToLittleEndian(v))), 2); };
  auto put32 = [&](quint32 v) { out.append(reinterpret_cast<const char*>(&(v = qToLittleEndian(v))), 4); };
  put16(0);
  put16(1);
  put16(quint16(images.size()));
  quint32 offset = 6 + 16 * images.size();
  for (int i = 0; i < images.size(); ++i) {
    out.append(char(sizes[i] & 0xff)).append(char(sizes[i] & 0xff)).append(char(0)).append(char(0));
    put16(1);
    put16(32);
    put32(quint32(images[i].size()));
    put32(offset);
    offset += images[i].size();
  }
  for (const QByteArray& image : images) {
    out.append(image);
  }
  QFile file(argv[1]);
  return file.open(QIODevice::WriteOnly) && file.write(out) == out.size() ? 0 : 1;
}
CPP
# pkg-config gives several flags in one word; split them into an array.
read -ra qt_cflags <<<"$(pkg-config --cflags Qt6Gui)"
read -ra qt_libs <<<"$(pkg-config --libs Qt6Gui)"
g++ -std=c++20 -fPIC -I"$root/src/ui" "${qt_cflags[@]}" "$work/main.cpp" "$root/src/ui/program_icon.cpp" \
  "${qt_libs[@]}" -o "$work/make-icon"
QT_QPA_PLATFORM=offscreen "$work/make-icon" "$here/tessaro2.ico"
