// A temporary folder of a test's own for a settings file, and the file's bytes and metadata read
// and written behind the code under test.
#pragma once

#include <dirent.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

class SettingsFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/veltrisk-ini-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/settings.ini";
    }
    // Tests take permissions away; they are given back so that everything can be removed.
    void TearDown() override {
        nftw(dir_.c_str(), LoosenEntry, 16, FTW_PHYS);
        nftw(dir_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }

    static void Put(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good());
    }
    static std::string Get(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static bool Exists(const std::string& path) {
        struct stat st;
        return lstat(path.c_str(), &st) == 0;
    }
    static ino_t Inode(const std::string& path) {
        struct stat st {};
        stat(path.c_str(), &st);
        return st.st_ino;
    }
    static mode_t Mode(const std::string& path) {
        struct stat st {};
        stat(path.c_str(), &st);
        return st.st_mode & 07777;
    }
    std::set<std::string> Entries() const {
        std::set<std::string> names;
        if (DIR* d = opendir(dir_.c_str())) {
            while (dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                if (name != "." && name != "..") names.insert(name);
            }
            closedir(d);
        }
        return names;
    }
    // Deterministic bytes of every value, with many NULs, CRs, LFs, '[' and '='.
    static std::string Garbage(std::size_t size, std::uint32_t seed) {
        std::string out(size, '\0');
        for (char& c : out) {
            seed = seed * 1664525u + 1013904223u;
            c = static_cast<char>(seed >> 24);
        }
        return out;
    }

    std::string dir_;
    std::string path_;

private:
    static int LoosenEntry(const char* path, const struct stat* st, int type, FTW*) {
        chmod(path, type == FTW_D || type == FTW_DNR ? 0700 : (st->st_mode & 0777) | 0600);
        return 0;
    }
    static int RemoveEntry(const char* path, const struct stat*, int, FTW*) {
        remove(path);
        return 0;
    }
};
