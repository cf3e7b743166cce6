#pragma once
// Switches the Qt default locale to German and, when the system has it, the C
// number locale to a comma-decimal one, while alive.

#include <QLocale>
#include <clocale>
#include <string>

class TCommaLocale {
public:
  TCommaLocale() : oldQt_(QLocale())
  {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    oldC_ = old ? old : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
      if (std::setlocale(LC_NUMERIC, name)) {
        cActive_ = true;
        break;
      }
  }
  ~TCommaLocale()
  {
    QLocale::setDefault(oldQt_);
    std::setlocale(LC_NUMERIC, oldC_.c_str());
  }
  TCommaLocale(const TCommaLocale&) = delete;
  TCommaLocale& operator=(const TCommaLocale&) = delete;
  // Whether the C number locale is a comma-decimal one too.
  bool CActive() const { return cActive_; }

private:
  QLocale oldQt_;
  std::string oldC_;
  bool cActive_ = false;
};
