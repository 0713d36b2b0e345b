#include "text_encoding.h"

#include <QString>
#include <QStringDecoder>

#include <vector>

namespace tessaro {

std::string Utf8(std::u16string_view text) { return QStringView(text).toString().toStdString(); }

std::u16string Utf16(const std::string& text) { return QString::fromStdString(text).toStdU16String(); }

std::string WithoutByteOrderMark(const std::string& text) {
  constexpr std::string_view mark = "\xEF\xBB\xBF";
  return text.starts_with(mark) ? text.substr(mark.size()) : text;
}

std::optional<std::string> DecodeText(const std::string& bytes, int& badLine) {
  const auto decode = [&](QStringDecoder::Encoding encoding, std::string_view body) -> std::optional<std::string> {
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    const QString text = decoder(QByteArrayView(body.data(), static_cast<qsizetype>(body.size())));
    // A lone last byte of UTF-16 decodes to a replacement character without an
    // error; a zero character is UTF-16 read as UTF-8 (no byte-order mark).
    if (!decoder.hasError() && !text.contains(QChar::ReplacementCharacter) && !text.contains(QChar(u'\0'))) {
      return text.toStdString();
    }
    // The line of the first byte that is no character.
    qsizetype bad = text.indexOf(QChar::ReplacementCharacter);
    if (const qsizetype zero = text.indexOf(QChar(u'\0')); bad < 0 || (zero >= 0 && zero < bad)) {
      bad = zero;
    }
    badLine = static_cast<int>(text.left(bad).count(QChar(u'\n'))) + 1;
    return std::nullopt;
  };
  const std::string_view all(bytes);
  if (all.starts_with("\xFF\xFE")) {
    return decode(QStringDecoder::Utf16LE, all.substr(2));
  }
  if (all.starts_with("\xFE\xFF")) {
    return decode(QStringDecoder::Utf16BE, all.substr(2));
  }
  return decode(QStringDecoder::Utf8, WithoutByteOrderMark(bytes));
}

std::string TextOfOtherEncoding(const std::string& bytes) {
  // The PC's own code page first where the system names it (Windows: cp932
  // on a Japanese PC, cp1252 on a Western one); elsewhere those two by name,
  // where Qt can decode them.
  std::vector<QStringDecoder> decoders;
#ifdef Q_OS_WIN
  decoders.emplace_back(QStringDecoder::System, QStringDecoder::Flag::Stateless);
#endif
  for (const char* name : {"Shift_JIS", "windows-1252"}) {
    decoders.emplace_back(name, QStringDecoder::Flag::Stateless);
  }
  for (QStringDecoder& decoder : decoders) {
    if (!decoder.isValid()) {
      continue;
    }
    const QString text = decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    // Qt's Shift_JIS puts SUB (U+001A) for a byte it cannot decode, and says
    // nothing.
    if (!decoder.hasError() && !text.contains(QChar::ReplacementCharacter) && !text.contains(QChar(u'\0')) &&
        !text.contains(QChar(u'\x1A'))) {
      return text.toStdString();
    }
  }
  return AsciiOfOtherEncoding(bytes);
}

std::string AsciiOfOtherEncoding(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) < 0x80) {
      text += c;
    } else {
      text += OtherEncodingMark;
    }
  }
  return text;
}

} // namespace tessaro
