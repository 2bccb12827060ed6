// SPDX-License-Identifier: MIT
#include "store/files/cp932.h"

#include <iconv.h>

#include <cerrno>

namespace store::cp932 {

namespace {

// glibc's "CP932" follows Microsoft's table and its best-fit forms (U+301C and U+00A5
// are written as 81 60 and 5C, as Windows writes them); Qt's converter has no best fit.
class Converter final {
  public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (valid()) iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    /** Converts as much as it can; returns 0 when all went through, else errno. */
    int convert(const char*& in, size_t& inLeft, QByteArray& out) {
        char buffer[256];
        while (inLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            char* src = const_cast<char*>(in);
            const size_t rc = iconv(m_cd, &src, &inLeft, &dst, &dstLeft);
            const int err = rc == size_t(-1) ? errno : 0;
            in = src;
            out.append(buffer, dst - buffer);
            if (err != 0 && err != E2BIG) return err;
        }
        return 0;
    }

  private:
    iconv_t m_cd;
};

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr char kUtf16[] = "UTF-16LE";
#else
constexpr char kUtf16[] = "UTF-16BE";
#endif
constexpr char kCp932[] = "CP932";
constexpr char kQuestion = '?';
constexpr char16_t kReplacement = u'\uFFFD';

// One run of text without the stand-in: every character without a form becomes one "?".
void encodeRun(Converter& conv, QStringView run, QByteArray& out, int& unencodable) {
    const char* in = reinterpret_cast<const char*>(run.utf16());
    size_t left = size_t(run.size()) * sizeof(char16_t);
    while (left > 0) {
        const int err = conv.valid() ? conv.convert(in, left, out) : EILSEQ;
        if (err == 0) break;
        // EILSEQ or EINVAL (a high surrogate at the end): skip one character.
        const auto* unit = reinterpret_cast<const char16_t*>(in);
        size_t units = 1;
        if (QChar::isHighSurrogate(unit[0]) && left >= 4 && QChar::isLowSurrogate(unit[1]))
            units = 2;
        in += units * sizeof(char16_t);
        left -= units * sizeof(char16_t);
        out.append(kQuestion);
        ++unencodable;
    }
}

// One run of bytes without 0xFF: every invalid sequence becomes U+FFFD, and decoding goes
// on at the next byte so a stray lead byte never swallows the byte after it.
void decodeRun(Converter& conv, QByteArrayView run, QString& out) {
    const char* in = run.data();
    size_t left = size_t(run.size());
    QByteArray utf16;
    while (left > 0) {
        const int err = conv.valid() ? conv.convert(in, left, utf16) : EILSEQ;
        if (err == 0) break;
        ++in;
        --left;
        utf16.append(reinterpret_cast<const char*>(&kReplacement), sizeof kReplacement);
    }
    out.append(QStringView(reinterpret_cast<const char16_t*>(utf16.constData()),
                           utf16.size() / qsizetype(sizeof(char16_t))));
}

}  // namespace

QByteArray encode(const QString& text, int* unencodable) {
    Converter conv(kCp932, kUtf16);
    QByteArray out;
    out.reserve(text.size() * 2);
    int missing = 0;
    const QStringView view(text);
    qsizetype start = 0;
    while (start <= view.size()) {
        qsizetype end = view.indexOf(QChar(kAnsi255), start);
        if (end < 0) end = view.size();
        encodeRun(conv, view.mid(start, end - start), out, missing);
        if (end == view.size()) break;
        out.append('\xFF');
        start = end + 1;
    }
    if (unencodable) *unencodable = missing;
    return out;
}

QString decode(QByteArrayView bytes) {
    Converter conv(kUtf16, kCp932);
    QString out;
    out.reserve(bytes.size());
    qsizetype start = 0;
    while (start <= bytes.size()) {
        qsizetype end = bytes.indexOf('\xFF', start);
        if (end < 0) end = bytes.size();
        decodeRun(conv, bytes.sliced(start, end - start), out);
        if (end == bytes.size()) break;
        out.append(QChar(kAnsi255));
        start = end + 1;
    }
    return out;
}

}  // namespace store::cp932
