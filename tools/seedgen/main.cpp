// Builds the seed database from its schema text, so the binary resource is never edited by hand.
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Fills a fresh database at path with the schema; on failure reports why and returns false.
bool build(const std::string &path, const std::string &schema)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "mvt-seedgen: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return false;
    }
    char *error = nullptr;
    const int rc = sqlite3_exec(db, schema.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK)
        std::fprintf(stderr, "mvt-seedgen: %s\n", error ? error : sqlite3_errstr(rc));
    sqlite3_free(error);
    if (sqlite3_close(db) != SQLITE_OK) {
        std::fprintf(stderr, "mvt-seedgen: cannot close %s\n", path.c_str());
        return false;
    }
    return rc == SQLITE_OK;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mvt-seedgen SCHEMA.sql OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "mvt-seedgen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream schema;
    schema << in.rdbuf();
    // Built beside the output and moved over it only when complete, so a failed run never leaves a
    // half-made seed that a later build would take as up to date.
    const std::string output = argv[2];
    const std::string partial = output + ".partial";
    std::remove(partial.c_str());
    if (!build(partial, schema.str())) {
        std::remove(partial.c_str());
        return 1;
    }
    if (std::rename(partial.c_str(), output.c_str()) != 0) {
        std::perror("mvt-seedgen: cannot replace the seed database");
        std::remove(partial.c_str());
        return 1;
    }
    return 0;
}
