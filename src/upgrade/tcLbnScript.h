#pragma once
// The upgrade script format: a header line, then blocks of a keyword line, content lines and an
// end line "/KEYWORD:XXXXXXXX" carrying the CRC-32 of the content (REBOOT ends with "/REBOOT").
// The validator checks a whole script before anything is sent; the parser turns a valid script
// into blobs and steps; the writer builds scripts (the builder tool and the tests use it).
//
// Thread contract: plain functions on caller-owned data; any thread.

#include <QByteArray>
#include <QIODevice>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <cstdint>
#include <functional>

// What a step does. No valid kind is zero.
enum teLbnStep {
    LBN_STEP_CONNECT = 1,
    LBN_STEP_MKDIR,
    LBN_STEP_RMDIR,
    LBN_STEP_CHMOD,
    LBN_STEP_EXEC,
    LBN_STEP_REBOOT,
    LBN_STEP_MSG,
    LBN_STEP_DELAY,
    LBN_STEP_FDEL,
    LBN_STEP_SAVE,
    LBN_STEP_FPUT,
    LBN_STEP_FGET,
    LBN_STEP_FEDIT,
    LBN_STEP_DISCONNECT,
};

struct tsLbnStep {
    teLbnStep kind = LBN_STEP_CONNECT;
    QStringList args; // the block's content lines
    int blob = -1;    // SAVE, FPUT, FGET, FEDIT: the blob the step uses
    bool error = false;
};

struct tsLbnValidation {
    enum teResult { VALID = 1, INVALID, ABORTED };
    teResult result = INVALID;
    qint64 line = 0; // 1-based line of the fault
};

class tcLbnScript {
public:
    static constexpr const char* HEADER = "SOLVANE N8 LBN UPGRADE";
    // No line of a script we accept is longer: a longer one is a broken or hostile file, and
    // reading it whole would take the memory of the machine.
    static constexpr qint64 MAX_LINE = 64 * 1024 * 1024;

    // (run progress, step progress), each 0..100, called only when either changes.
    using tProgress = std::function<void(int run, int step)>;

    // Walks the whole device from its start. abort is tested before every line after the first.
    static tsLbnValidation validate(QIODevice& dev, const QByteArray& header,
                                    const std::atomic<bool>* abort = nullptr,
                                    const tProgress& progress = nullptr);

    // Builds blobs and steps from a script that validated: a connect step first, one step per
    // block, a disconnect step last. on_blob is called with the number of each BLOB block.
    static void parse(QIODevice& dev, QVector<QByteArray>* blobs, QVector<tsLbnStep>* steps,
                      const tProgress& progress = nullptr,
                      const std::function<void(int blob)>& on_blob = nullptr);

    // Bytes of one BLOB content line: hexadecimal pairs; a single trailing character is dropped.
    static QByteArray blob_bytes(const QByteArray& line);

    // ---- writing scripts ----
    static QByteArray header_line(const QByteArray& header = HEADER);
    // A whole block with its end line; keyword without the slash ("MKDIR").
    static QByteArray block(const QByteArray& keyword, const QList<QByteArray>& lines);
    // A BLOB block of the bytes, bytes_per_line bytes in each content line.
    static QByteArray blob_block(const QByteArray& bytes, int bytes_per_line = 64);
    static QByteArray reboot_block();
    static QByteArray end_line(const QByteArray& keyword, uint32_t crc);
};
