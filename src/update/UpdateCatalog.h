#pragma once
// What the update server's directory offers: file names from a listing, installer candidates, versions.
#include <QString>
#include <QStringList>

// The file name of one line of a detailed directory listing, Unix ("-rw-r--r-- 1 u g 123 Dec 13 10:22 name")
// or DOS ("12-13-26  10:22AM  123 name"). Empty for directories, links, totals and lines of neither form.
QString ListingFileName(const QString& line);

// A name that may be fetched and stored: no "/", "\", ".." and no control characters.
bool IsSafeRemoteName(const QString& name);

// "1.1.99" < "1.1.260527": the digit runs are compared as numbers, left to right; a missing part counts 0.
// Returns -1, 0 or 1.
int CompareVersions(const QString& a, const QString& b);

// product + "_" + version + suffix.
QString InstallerFileName(const QString& product, const QString& version, const QString& suffix);
// The version part of an installer name, or empty when the name is not product + "_" ... + suffix
// (case-insensitive) or the version holds no digit.
QString InstallerVersion(const QString& fileName, const QString& product, const QString& suffix);

// The installer files of a listing (safe names only, in listing order).
QStringList InstallerCandidates(const QString& listing, const QString& product, const QString& suffix);
// The candidate with the highest version (by CompareVersions); empty when there is none.
QString NewestCandidate(const QStringList& candidates, const QString& product, const QString& suffix);

enum class TVersionOutcome { Latest, Newer, Available };
TVersionOutcome CompareWithCurrent(const QString& current, const QString& offered);
