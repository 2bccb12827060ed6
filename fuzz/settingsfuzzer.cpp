// SPDX-License-Identifier: MIT
#include <QByteArray>
#include <QFile>
#include <QString>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "fuzzsupport.h"
#include "store/keys.h"
#include "store/settingsstore.h"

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

// A value written as "@Variant(...)" or "@DateTime(...)" goes through Qt's binary
// deserializer, which allocates whatever size the bytes claim (gigabytes from a few bytes
// of text). The store never writes such a value, a text starting with "@" is stored as
// "@@"; the fuzzer leaves that part of Qt out instead of finding it again and again.
bool reachesQtDeserializer(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(data, qsizetype(size));
    return bytes.contains("Variant(") || bytes.contains("DateTime(");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceQt();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(fuzz::scratchDir()));
    // Each input must be read from disk, not from the cache of the previous one.
    const QString file = SettingsStore().fileName(Area::Picoran);
    for (const char* text : {"[a]\nb=1\n", "[a]\nb=2\n"}) {
        fuzz::writeFile(file, reinterpret_cast<const uint8_t*>(text), qstrlen(text));
        fuzz::markChanged(file);
        if (SettingsStore().read(Area::Picoran, latin1("a"), latin1("b"), {}) !=
            QLatin1Char(text[6]))
            fuzz::fail("the settings file is not read again after it changed");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (reachesQtDeserializer(data, size)) return -1;
    static const QString picoran = SettingsStore().fileName(Area::Picoran);
    static const QString common = SettingsStore().fileName(Area::Common);

    // The input as the program's own settings file, as if edited by hand.
    fuzz::writeFile(picoran, data, size);
    fuzz::markChanged(picoran);
    QFile::remove(common);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        SettingsStore store;
        for (const char* section : kSections)
            for (const char* key : kKeys)
                readTyped(store, Area::Picoran, latin1(section), latin1(key));

        // The input as one text, stored the way the program stores part texts.
        store.write(Area::Common, latin1("fuzz"), latin1("text"), text);
        readTyped(store, Area::Common, latin1("fuzz"), latin1("text"));
        if (!store.sync()) fuzz::fail("sync failed in the scratch folder");
    }
    fuzz::markChanged(common);
    SettingsStore reopened;
    if (reopened.read(Area::Common, latin1("fuzz"), latin1("text"), QString()) != text)
        fuzz::fail("a stored text came back changed from the file");
    return 0;
}
