// SPDX-License-Identifier: MIT
#include <QByteArray>
#include <QFile>
#include <QString>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "fuzzsupport.h"
#include "store/files/inidocument.h"
#include "store/settings/keys.h"
#include "store/settings/settingsstore.h"

using store::Area;
using store::SettingsStore;

namespace {

// Sections and keys the program reads, with a few the input may invent.
constexpr const char* kSections[] = {"formmain", "formrcon", "user", "kao", "General"};
constexpr const char* kKeys[] = {"top", "clm", "rcon", "initdate", "0/0", "15/7", "fuzz"};
constexpr int kDefaultColumns = 4;
constexpr double kDefaultTwips = 1234.5;

QString latin1(const char* text) {
    return QString::fromLatin1(text);
}

// Every typed reader on one stored text; each must return one of its allowed values.
void readTyped(const SettingsStore& store, Area area, const QString& section, const QString& key) {
    store.readBool(area, section, key, true);
    store.readInt(area, section, key, -1);
    const int columns = store.readInt(area, section, key, kDefaultColumns, {1, 2, 4, 8});
    if (columns != 1 && columns != 2 && columns != 4 && columns != 8)
        fuzz::fail("readInt returned a value outside the allowed set");
    if (!std::isfinite(store.readTwips(area, section, key, kDefaultTwips)))
        fuzz::fail("readTwips returned a position that is not a number");
    store.readDate(area, section, key);
}

// What the store writes back must read back the same, whatever it was read from, and must
// never be taken for a damaged file.
void checkWrittenBack(QByteArrayView input) {
    const store::IniDocument first = store::IniDocument::parse(input);
    store::IniDocument::Problems problems;
    const store::IniDocument again = store::IniDocument::parse(first.serialize(), &problems);
    if (problems.malformed) fuzz::fail("the store's own file does not parse");
    if (again.keys() != first.keys()) fuzz::fail("the keys changed on the way through a file");
    for (const QString& key : first.keys())
        if (again.text(key) != first.text(key)) fuzz::fail("a value changed through a file");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceQt();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(fuzz::scratchDir()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString picoran = SettingsStore().fileName(Area::Picoran);
    static const QString common = SettingsStore().fileName(Area::Common);
    // Bytes that are not UTF-8 may grow past the bound of a value on their way back.
    if (size <= size_t(store::kMaxValueBytes / 4))
        checkWrittenBack(QByteArrayView(data, qsizetype(size)));

    // The input as the program's own settings file, as if edited by hand.
    fuzz::writeFile(picoran, data, size);
    QFile::remove(common);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        SettingsStore store;
        // A damaged file was renamed aside; the next input starts clean.
        for (const SettingsStore::KeptAside& aside : store.keptAside())
            if (aside.keptAs.isEmpty() || !QFile::remove(aside.keptAs))
                fuzz::fail("a damaged settings file was not kept aside");
        for (const char* section : kSections)
            for (const char* key : kKeys)
                readTyped(store, Area::Picoran, latin1(section), latin1(key));

        // The input as one text, stored the way the program stores part texts.
        store.write(Area::Common, latin1("fuzz"), latin1("text"), text);
        readTyped(store, Area::Common, latin1("fuzz"), latin1("text"));
        if (!store.sync()) fuzz::fail("sync failed in the scratch folder");
    }
    SettingsStore reopened;
    if (!reopened.keptAside().isEmpty()) fuzz::fail("the store's own file was kept aside");
    if (store::IniDocument::escapedValue(text).size() <= store::kMaxValueBytes &&
        reopened.read(Area::Common, latin1("fuzz"), latin1("text"), QString()) != text)
        fuzz::fail("a stored text came back changed from the file");
    return 0;
}
