#pragma once

#include "core/runtimeerror.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// The backup coder: turns bytes into the backup stream ("HE3" + CR + a static Huffman code
// built from the input's own byte counts, or "HE0" + CR + the bytes unchanged) and back.
// It keeps nothing between calls, so a Progress handler may start another call on the same
// instance.
class clsHuffman : public QObject {
    Q_OBJECT

public:
    // The number every error of the coder itself carries (&H80040000).
    static constexpr long ErrorNumber = -2147221504L;
    // The largest input a stream can describe: its length field is a signed 32-bit number.
    static constexpr qint64 MaxInputLength = 2147483647;

    explicit clsHuffman(QObject* parent = nullptr);

    // Reads SourceFile whole and writes its stream as DestFile, replacing it. Never throws:
    // every failure is reported in a message box and the call returns normally. True when
    // DestFile was written whole.
    bool EncodeFile(const QString& SourceFile, const QString& DestFile);
    // The same without any message: a failure is thrown, DestFile left as it was. For work
    // off the window thread, whose caller reports the error with ReportEncodeError.
    void EncodeFileOrThrow(const QString& SourceFile, const QString& DestFile);
    // Codes the bytes Data and writes their stream as DestFile, likewise without any message:
    // for work that holds its input already (a snapshot of the database).
    void EncodeToFileOrThrow(QByteArray Data, const QString& DestFile);
    // The message box EncodeFile shows for a failure. Window thread only.
    static void ReportEncodeError(const tolvane::RuntimeError& e);
    // Decodes the stream file SourceFile into DestFile and restores it into the company
    // database of the data folder as the restore window does (checked first, written through
    // an open connection, the replaced data kept beside it), then deletes DestFile. Errors go
    // to the caller and leave the company database untouched.
    void DecodeFile(const QString& SourceFile, const QString& DestFile);
    // Decodes the stream file SourceFile into DestFile (replacing it) and touches nothing
    // else, so that a restore can check the result before it replaces anything.
    void DecodeFileTo(const QString& SourceFile, const QString& DestFile);

    // Whether head, the first bytes of a file (at least one), may begin a backup stream.
    static bool MayBeginStream(const QByteArray& head);

    // Replaces ByteArray by the stream of its first ByteLen bytes.
    void EncodeByte(QByteArray& ByteArray, qint64 ByteLen);
    // Replaces ByteArray by the bytes coded in the stream held in its first ByteLen bytes.
    // On an error ByteArray keeps the stream.
    void DecodeByte(QByteArray& ByteArray, qint64 ByteLen);

    // The same on text: each character is one byte (Latin-1; others become '?').
    QString EncodeString(const QString& Text);
    QString DecodeString(const QString& Text);

signals:
    // The percentage done, raised only when its whole value changes. The value is a copy:
    // a handler that changes it changes nothing in the coder.
    void Progress(int& Procent);
};
