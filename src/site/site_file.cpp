/*
 * Turns a path into decoded text or a single error, cheapest checks first: existence, kind and
 * size before opening, then a bounded read, then decoding. The size limit is tested both before
 * and after reading.
 */
#include "site_file.h"

#include "text_encoding.h"

#include <QFile>
#include <QFileInfo>

namespace tessaro {
namespace {

std::string TooLarge() {
  // Whole MiB, rounded down: a limit of 1536 KiB would read as 1.
  return "larger than " + std::to_string(MaxSiteFileBytes / (std::int64_t{1024} * 1024)) +
         " MiB, which no plan or list is";
}

} // namespace

ReadResult<std::string> ReadSiteFile(const std::string& path, bool otherEncodings) {
  const auto refuse = [&path](int line, std::string message) {
    return ReadResult<std::string>{{}, ReadError{line, std::move(message), path}};
  };
  const QString name = QString::fromStdString(path);
  const QFileInfo info(name);
  if (!info.exists()) {
    return refuse(0, "no such file");
  }
  if (!info.isFile()) {
    return refuse(0, "not a regular file");
  }
  if (info.size() > MaxSiteFileBytes) {
    return refuse(0, TooLarge());
  }
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) {
    return refuse(0, "cannot be read: " + file.errorString().toStdString());
  }
  // The size may have changed since it was asked for.
  const QByteArray bytes = file.read(MaxSiteFileBytes + 1);
  // Tested before the bytes are used, since a failed read can return none or only some, which
  // would pass for a shorter file.
  if (file.error() != QFileDevice::NoError) {
    return refuse(0, "cannot be read: " + file.errorString().toStdString());
  }
  // The one extra byte asked for shows that the file exceeds the limit, without reading the rest.
  if (bytes.size() > MaxSiteFileBytes) {
    return refuse(0, TooLarge());
  }
  int badLine = 0;
  if (auto text = DecodeText(bytes.toStdString(), badLine)) {
    return {*std::move(text), std::nullopt};
  }
  // Reached only once strict decoding has failed, so the flag changes nothing for text that
  // decodes.
  if (otherEncodings) {
    return {TextOfOtherEncoding(WithoutByteOrderMark(bytes.toStdString())), std::nullopt};
  }
  return refuse(badLine, "not UTF-8 text, nor UTF-16 text with a byte-order mark");
}

} // namespace tessaro
