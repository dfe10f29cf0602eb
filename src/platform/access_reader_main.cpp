// access-reader SOURCE COPY: reads the genuine Access file SOURCE into the new SQLite file COPY.
// The programs run it as a child with a time and a memory limit; a refusal is one line on stderr
// and exit code 1.
#include "access_reader.h"
#include "errors.h"

#include <QFile>
#include <SQLiteCpp/Database.h>

#include <cstdio>
#include <exception>
#include <new>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: access-reader SOURCE COPY\n", stderr);
        return 2;
    }
    try {
        const auto copy = db::Connection::Create(QFile::decodeName(argv[2]));
        // The copy is thrown away unless it is complete: no journal, no sync.
        copy->raw().exec("PRAGMA journal_mode=OFF");
        copy->raw().exec("PRAGMA synchronous=OFF");
        accessdb::ReadAccessFile(QFile::decodeName(argv[1]), *copy);
    } catch (const platform::AppError& e) {
        std::fprintf(stderr, "%s\n", e.description().toUtf8().constData());
        return 1;
    } catch (const std::bad_alloc&) {
        std::fputs("内存不足\n", stderr);
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "读取时出错\n%s\n", e.what());
        return 1;
    }
    return 0;
}
