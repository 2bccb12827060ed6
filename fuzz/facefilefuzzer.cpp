// SPDX-License-Identifier: MIT
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzzsupport.h"
#include "store/files/cp932.h"
#include "store/files/facefile.h"

namespace {

// The byte limit counts the quotes and the line end, so an item read without quotes
// close to it grows past it when written back quoted; such files are left out of the
// round trip.
constexpr int kRoundTripItemBytes = store::kMaxItemBytes - 4;

bool fitsRoundTrip(const store::FaceFileData& data) {
    auto fits = [](const QString& item) {
        return store::cp932::encode(store::escapeQuotes(item)).size() <= kRoundTripItemBytes;
    };
    for (const kao::Kao& face : data.faces)
        for (const QString& part : face)
            if (!fits(part)) return false;
    return fits(data.author) && fits(data.memo) && fits(data.version) &&
           store::countUnencodable(data) == 0;
}

// Item by item, as the file dialog reads: never more than 131 items, none longer than the
// limit, no stand-in or control character left over, and a reason for every failure.
int readItems(const QString& path) {
    store::FaceFileReader reader(path);
    if (!reader.open()) fuzz::fail("a file just written does not open");
    QString item;
    int items = 0;
    while (reader.readItem(&item)) {
        if (++items > store::kFaceFileItems) fuzz::fail("more than 131 items");
        if (item.size() > store::kMaxItemBytes) fuzz::fail("an item longer than the limit");
        if (item.contains(QChar(store::cp932::kAnsi255))) fuzz::fail("a stand-in was returned");
        if (std::any_of(item.cbegin(), item.cend(),
                        [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }))
            fuzz::fail("a control character was returned");
    }
    if (reader.errorString().isEmpty()) fuzz::fail("a failed read without a reason");
    return items;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString input = fuzz::scratchDir() + QStringLiteral("/input.pcr");
    static const QString saved = fuzz::scratchDir() + QStringLiteral("/saved.pcr");
    fuzz::writeFile(input, data, size);

    const int items = readItems(input);
    store::FaceFileData read;
    QString error;
    const bool ok = store::readFaceFile(input, &read, &error);
    if (ok != (items == store::kFaceFileItems)) fuzz::fail("the two ways of reading disagree");
    if (!ok && error.isEmpty()) fuzz::fail("readFaceFile failed without a reason");
    if (!ok || !fitsRoundTrip(read)) return 0;

    // What was read must come back unchanged once saved: opening and saving a file must
    // not alter the faces in it.
    if (!store::writeFaceFile(saved, read, &error)) fuzz::fail("saving what was read failed");
    store::FaceFileData back;
    if (!store::readFaceFile(saved, &back, &error)) fuzz::fail("reading a saved file failed");
    if (back.faces != read.faces || back.author != read.author || back.memo != read.memo ||
        back.version != read.version)
        fuzz::fail("saving and reading again changed the data");
    return 0;
}
