#pragma once
// Settings file in ini format with Windows profile semantics: section and key
// names match without regard to case, the first match wins, values are kept as
// written (no quoting, no escapes), a missing key gives the caller's default.
//
// Reads see the file as it is on disk (it is re-read when it changed). Every
// write re-reads the file, applies the change and rewrites it whole through a
// temporary file in the same folder, keeping the order of its lines, comments
// and lines it does not understand. The file's own name is matched without
// regard to case in its folder; a missing folder is created on write.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class TIniFile {
public:
  explicit TIniFile(const QString& fileName);

  // The name given at creation.
  QString FileName() const { return fileName_; }
  // The file that is read and written: an existing entry of the folder whose
  // name matches without regard to case, else the name as given.
  QString ResolvedPath() const;

  QString ReadString(const QString& section, const QString& key, const QString& def) const;
  // Decimal text (optional sign, blanks around); "$" or "0x" for hex. Other text gives def.
  int32_t ReadInteger(const QString& section, const QString& key, int32_t def) const;
  // A nonzero integer is true, "0" false; anything else gives def.
  bool ReadBool(const QString& section, const QString& key, bool def) const;

  // What keeps an entry from being written so that it reads back as written:
  // a line break or NUL anywhere, a key that is empty, holds "=" or starts
  // with "[" or ";", a section name holding "]". Empty when it can be written.
  static QString EntryProblem(const QString& section, const QString& key, const QString& value);

  // Writes answer false when the file could not be written, or when the entry
  // has a problem (EntryProblem); the file is then unchanged.
  bool WriteString(const QString& section, const QString& key, const QString& value);
  bool WriteInteger(const QString& section, const QString& key, int32_t value);
  bool WriteBool(const QString& section, const QString& key, bool value);

  // Keys of the section in file order.
  QStringList ReadSection(const QString& section) const;
  // Section names in file order, each once.
  QStringList ReadSections() const;
  // "key=value" lines of the section in file order.
  QStringList ReadSectionValues(const QString& section) const;
  bool SectionExists(const QString& section) const;
  bool ValueExists(const QString& section, const QString& key) const;

  // Writes the keys in one rewrite of the file, the section erased first when asked.
  bool WriteSection(const QString& section, const QList<QPair<QString, QString>>& values,
                    bool eraseFirst);

  // Removes every section of that name with all its lines.
  bool EraseSection(const QString& section);
  // Removes the key (each line of it) from the section.
  bool DeleteKey(const QString& section, const QString& key);

  // Nothing is buffered; kept for callers that flush.
  void UpdateFile() {}

private:
  enum class LineKind { Other, Section, Key };
  struct Line {
    QByteArray raw;  // the line as stored, without its line end
    QByteArray eol;  // its line end; empty for a new line, which takes the one before it
    LineKind kind = LineKind::Other;
    QString name;    // section name or key
    QString value;   // key value
  };
  struct Content {
    std::vector<Line> lines;
    bool finalEol = true;
  };
  struct Stamp {
    bool exists = false;
    int64_t mtimeNs = 0;
    int64_t size = 0;
    uint64_t inode = 0;
    QString path;
    bool operator==(const Stamp&) const = default;
  };

  static Content Parse(const QByteArray& data);
  static QByteArray Serialize(const Content& c);
  static Stamp StampOf(const QString& path);
  static Line MakeKeyLine(const QString& key, const QString& value);
  static Line MakeSectionLine(const QString& section);
  static int FindSection(const Content& c, const QString& section);
  static int SectionEnd(const Content& c, int header);
  static int FindKey(const Content& c, int header, const QString& key);
  static void ApplyWrite(Content& c, const QString& section, const QString& key,
                         const QString& value);
  static bool ApplyErase(Content& c, const QString& section);

  // The file as on disk now (cached while its stamp is unchanged).
  const Content& Current() const;
  // Reads the file fresh from disk; readable false when it exists but cannot be read.
  Content Load(const QString& path, Stamp* stamp, bool* readable = nullptr) const;
  bool Store(const QString& path, const Content& c);
  // Every write: the file re-read from disk, change applied, and rewritten when
  // change answers true. False, and the file untouched, when it exists but
  // cannot be read or cannot be written.
  bool Modify(const std::function<bool(Content&)>& change);
  // Name and value of each key line of a section, in file order.
  void ForEachKey(const QString& section,
                  const std::function<void(const QString&, const QString&)>& visit) const;

  QString fileName_;
  mutable Content cache_;
  mutable Stamp cacheStamp_;
  mutable bool cached_ = false;
};
