// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

// What the fuzz targets share: a scratch folder, files written from the input, and a way to
// report a broken property so that libFuzzer keeps the input.
namespace fuzz {

/** A folder of this process's own, made on first use and removed at exit. */
QString scratchDir();

/** Replaces the file's contents with the bytes; aborts when that fails. */
void writeFile(const QString& path, const uint8_t* data, size_t size);

/**
 * Gives the file a modification time it never had before in this process, so that a cache
 * keyed on size and time reads the file again.
 */
void markChanged(const QString& path);

/** Drops Qt's warnings: a malformed input makes Qt warn at every execution. */
void silenceQt();

/** Prints what does not hold and aborts. */
[[noreturn]] void fail(const char* what);

}  // namespace fuzz
