#include "platform/BusText.h"

namespace platform {

namespace {

// Qt's own decoder over the whole text: for characters beyond the basic
// plane (two UTF-16 units) and malformed bytes, both rare.
QString DecodeWhole(std::string_view utf8) {
  QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  text.replace(QChar(0), QLatin1Char('?'));
  return text;
}

bool Follows(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

QString BusText(std::string_view utf8) {
  QString text(static_cast<qsizetype>(utf8.size()), Qt::Uninitialized);
  char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
  char16_t* out = begin;
  const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* const end = in + utf8.size();
  while (in < end) {
    const unsigned c = *in;
    if (c < 0x80) {
      *out++ = c == 0 ? u'?' : static_cast<char16_t>(c);
      ++in;
    } else if (c >= 0xC2 && c <= 0xDF && end - in >= 2 && Follows(in[1])) {
      *out++ = static_cast<char16_t>((c & 0x1F) << 6 | (in[1] & 0x3F));
      in += 2;
    } else if (c >= 0xE0 && c <= 0xEF && end - in >= 3 && Follows(in[1]) && Follows(in[2])) {
      const unsigned u = (c & 0x0F) << 12 | (in[1] & 0x3F) << 6 | (in[2] & 0x3F);
      if (u < 0x800 || (u >= 0xD800 && u <= 0xDFFF)) return DecodeWhole(utf8);  // overlong, or a surrogate
      *out++ = static_cast<char16_t>(u);
      in += 3;
    } else {
      return DecodeWhole(utf8);
    }
  }
  text.truncate(out - begin);
  return text;
}

}  // namespace platform
