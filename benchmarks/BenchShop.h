#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstring>

// A standalone shop's installation folder for the benchmarks: every folder and file that its
// Register.ini names exists, so an Apply on it succeeds.
namespace bench {

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The Register.ini of a shop that has run the tool before: every key the tool reads is stored.
inline QByteArray realisticSettings(const QString& dir)
{
    QByteArray d = dir.toUtf8();
    QByteArray ini =
        "[DATABASE]\n"
        "DATABASE_SERVER=LOCAL\nDEFAULT=C\nDEFAULT_SERVER=C\nSERVER_NAME=\nOS_SERVER=0\n"
        "POS_PATH=@/Db\nPOSAPP_FILE=@/Db/POSAPP.FDB\nPOSHIS_FILE=@/Db/POSHIS.FDB\n"
        "POSSTK_FILE=@/Db/POSSTK.FDB\nPOSSYS_FILE=@/Db/POSSYS.FDB\n"
        "POS_PURGE_PATH=@/Purge\nPOS_PURGE_PATH_TF=1\n"
        "POSAPP_SERVER=@/Db/POSAPP.FDB\nPOSHIS_SERVER=@/Db/POSHIS.FDB\n"
        "POSSTK_SERVER=@/Db/POSSTK.FDB\nPOSSYS_SERVER=@/Db/POSSYS.FDB\n"
        "POS_PATH_R=\nPOSAPP_FILE_R=\nPOSHIS_FILE_R=\nPOSSTK_FILE_R=\nPOSSYS_FILE_R=\n"
        "POS_PURGE_PATH_R=\nPOS_PURGE_PATH_TF_R=0\n"
        "TRAIN_PATH=@/DbTrain\nTRAINAPP_FILE=@/DbTrain/ZorvApp.gdb\n"
        "TRAINHIS_FILE=@/DbTrain/ZorvHis.gdb\nTRAINSTK_FILE=@/DbTrain/ZorvStk.gdb\n"
        "TRAINSYS_FILE=@/DbTrain/ZorvSys.gdb\nTRAIN_PURGE_PATH=@/DbTrain\n"
        "ZORV_PATH=@/Db\nZORVAPP_FILE=@/Db/ZorvApp.gdb\nZORVHIS_FILE=@/Db/ZorvHis.gdb\n"
        "ZORVSTK_FILE=@/Db/ZorvStk.gdb\nZORVSYS_FILE=@/Db/ZorvSys.gdb\n"
        "ZORV_PURGE_PATH=@/Db\n"
        "POSZERO_PATH=@/DbZero\nPOSTMP_FILE=@/ZorvTmp.FDB\nPOSTMP_FILE_SERVER=F\n"
        "REREGISTER_DATABASE=T\nSTOCK_PHOTO_PATH=@/Picture\nSTOCK_PHOTO_LOADSAVE=PATH\n"
        "LOAD_SETUP_INI_FILE=\nARCHIVE_GDB=Default GDB\n"
        "[REPORT]\n"
        "PATH=@/Report\nANALYSIS=@/Report/Analysis\nFORM=@/Report/Form\n"
        "JOURNAL=@/Report/Journal\nLISTING=@/Report/Listing\nMISC=@/Report/Misc\n"
        "SALES=@/Report/Sales\nCUSTOM=@/Report/Custom\nCUSTOMER=@/Report/Customer\n"
        "LOG=@/Log\nLOG_EXT=000\nKLYPOSW_LOG=1\nSTOCKW_LOG=0\nREPORTW_LOG=0\n"
        "[APPLICATION_LINK]\n"
        "BACKUP_SYSTEM=1\nDATA_INITIATION=0\nMOBILE_MESSAGER=0\nPATCH_MASTER=0\n"
        "POLLING_MODULE=1\nHOUSE_KEEPING=0\n"
        "[LANGUAGE]\nLANGUAGE=0\n";
    ini.replace('@', d);
    ini.replace("\n", "\r\n");
    return ini;
}

// The same file grown to about `size` bytes by other programs' sections after the tool's own.
inline QByteArray largeSettings(const QString& dir, qsizetype size = 1 << 20)
{
    QByteArray ini = realisticSettings(dir);
    for (int terminal = 1; ini.size() < size; ++terminal) {
        ini += "[TERMINAL_" + QByteArray::number(terminal) + "]\r\n";
        for (int key = 1; key <= 20; ++key)
            ini += "SETTING_" + QByteArray::number(key) + "=value " +
                   QByteArray::number(terminal * key) + " of another program\r\n";
    }
    return ini;
}

// The realistic file with `lines` lines of junk, two bytes each, in another program's section
// after the tool's own: one-letter keys without a value and blank lines, as a program that
// appends a line per event with a mix of line ends leaves them (three keys, then a blank line).
inline QByteArray junkSettings(const QString& dir, qsizetype lines)
{
    const QByteArray head = realisticSettings(dir) + "[TERMINAL_JOURNAL]\r\n";
    QByteArray ini(head.size() + 2 * lines, Qt::Uninitialized);
    char* out = std::copy(head.cbegin(), head.cend(), ini.data());
    for (qsizetype i = 0; i < lines; ++i, out += 2) {
        const bool blank = i % 4 == 3;
        out[0] = blank ? '\r' : char('a' + i % 26);
        out[1] = '\n';
    }
    return ini;
}

// The realistic file with one comment line of `length` bytes (";xxx...") at the top of the
// section the tool reads most.
inline QByteArray longCommentSettings(const QString& dir, qsizetype length)
{
    QByteArray ini = realisticSettings(dir);
    const QByteArray header = "[DATABASE]\r\n";
    ini.insert(ini.indexOf(header) + header.size(), ';' + QByteArray(length - 1, 'x') + "\r\n");
    return ini;
}

// An alias configuration with the tool's five aliases and `others` aliases of other programs.
inline QByteArray aliases(const QString& dir, int others)
{
    QByteArray cfg = "; aliases of the shop\n";
    for (int i = 0; i < others; ++i)
        cfg += "[OTHER" + QByteArray::number(i) + "]\nTYPE=INTRBASE\nSERVER NAME=/srv/other/" +
               QByteArray::number(i) + ".FDB\nUSER NAME=SYSDBA\nOPEN MODE=READ/WRITE\n\n";
    for (const char* name : {"POSSYS", "POSHIS", "POSAPP", "POSSTK", "POSTMP"})
        cfg += "[" + QByteArray(name) + "]\nTYPE=INTRBASE\nSERVER NAME=" + dir.toUtf8() + "/Db/" +
               name +
               ".FDB\nUSER NAME=SYSDBA\nOPEN MODE=READ/WRITE\n"
               "SQLPASSTHRU MODE=SHARED AUTOCOMMIT\nLANGDRIVER=\nSQLQRYMODE=\n\n";
    return cfg;
}

// The alias configuration of a shop with `headers` lines "[a]" (empty sections of one name)
// before its five aliases.
inline QByteArray junkAliases(const QString& dir, qsizetype headers)
{
    const QByteArray five = aliases(dir, 0);
    const qsizetype comment = five.indexOf('\n') + 1;
    QByteArray cfg(five.size() + 4 * headers, Qt::Uninitialized);
    char* out = std::copy(five.cbegin(), five.cbegin() + comment, cfg.data());
    for (qsizetype i = 0; i < headers; ++i, out += 4)
        std::memcpy(out, "[a]\n", 4);
    std::copy(five.cbegin() + comment, five.cend(), out);
    return cfg;
}

// Lays out the folders and (empty) database files the settings name, with a second database
// folder Db2 and purge folder Purge2 to re-point the shop at.
inline bool layOut(const QString& dir)
{
    QDir shop(dir);
    for (const char* folder :
         {"Db", "Db2", "DbTrain", "DbZero", "Purge", "Purge2", "Picture", "Log"})
        if (!shop.mkpath(QLatin1String(folder)))
            return false;
    for (const char* sub :
         {"Analysis", "Form", "Journal", "Listing", "Misc", "Sales", "Custom", "Customer"})
        if (!shop.mkpath(QStringLiteral("Report/") + QLatin1String(sub)))
            return false;
    for (const char* folder : {"Db", "Db2"})
        for (const char* file : {"POSAPP.FDB", "POSHIS.FDB", "POSSTK.FDB", "POSSYS.FDB"})
            if (!writeFile(shop.filePath(QLatin1String(folder) + '/' + QLatin1String(file)), {}))
                return false;
    return writeFile(shop.filePath(QStringLiteral("ZorvTmp.FDB")), {});
}

} // namespace bench
