#pragma once
// File names as the system has them: bytes, not always UTF-8 text. A name
// given on the command line (a Latin-1 "relat\xf3rio.pdf") must reach the
// file system byte for byte, which QString::fromLocal8Bit and QFile's
// encodeName do not allow: they turn such bytes into U+FFFD.
//
// The lossless codec follows the "surrogate escape" convention: valid UTF-8
// decodes as text; every byte b (0x80..0xFF) that is not part of a valid
// UTF-8 sequence becomes the lone surrogate U+DC00 + b (U+DC80..U+DCFF), and
// encodes back to b. fileNameBytes(fileNameFromBytes(x)) == x for every x.
//
// The helpers below work on the bytes of a path, so they also answer for a
// name QFileInfo cannot reach.

#include <QByteArray>
#include <QString>

namespace vargo::io {

/// The bytes as a QString: valid UTF-8 as text, other bytes escaped. A
/// leading byte-order mark is kept (QString::fromUtf8 drops it).
QString fileNameFromBytes(const QByteArray& bytes);
/// The bytes a QString names: UTF-8, with U+DC80..U+DCFF as the raw byte.
/// For a string without U+DC80..U+DCFF it equals toUtf8() (which writes any
/// other lone surrogate as "?").
QByteArray fileNameBytes(const QString& name);
/// The name for a message: escaped bytes shown as U+FFFD.
QString displayName(const QString& name);

/// Whether the path names something (links followed).
bool exists(const QString& path);
/// Whether the path names a folder (links followed).
bool isDirectory(const QString& path);
/// Whether the path names a regular file (links followed).
bool isRegularFile(const QString& path);
/// Whether this process may write the file or folder (access(W_OK)).
bool isWritable(const QString& path);
/// The folder part of a path: "." for a bare name, "/" for a name in the root.
QString folderOf(const QString& path);
/// The path made absolute from the current folder, by its bytes (QFileInfo
/// would turn bytes that are not UTF-8 into U+FFFD). An absolute path is
/// returned as it is; nothing is cleaned or resolved.
QString absolutePath(const QString& path);
/// The last component of a path (after the last "/").
QString nameOf(const QString& path);
/// The path with symbolic links followed, also when the last link dangles
/// (its target is then the file to create). A relative link is taken from
/// the link's folder. Returns the path as it was when no link is found.
QString resolveLinks(const QString& path);
/// Creates the folder and any missing parents; true when the folder exists.
bool makePath(const QString& path);

} // namespace vargo::io
