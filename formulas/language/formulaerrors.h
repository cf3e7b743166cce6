#pragma once
// Errors of the formula language. Parsing and evaluation raise these; callers
// decide whether to show, log or count them.

#include <QString>
#include <stdexcept>

class EFormulaError : public std::runtime_error {
public:
  explicit EFormulaError(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message)
  {
  }
  const QString& Message() const { return message_; }

private:
  QString message_;
};

// A definition that cannot be read. Code 1 to 8 as in the table of texts; 9 for
// nesting deeper than the parser takes; 10 for a number beyond the doubles.
class EParseError : public EFormulaError {
public:
  EParseError(int code, const QString& definition, const QString& rest);
  int Code() const { return code_; }
  const QString& Definition() const { return definition_; }
  const QString& Rest() const { return rest_; }
  // The text of the code.
  static QString CodeText(int code);
  // The code's text, "\r\n", then the definition with ">>" before the unread part.
  QString ShownText() const;

private:
  int code_;
  QString definition_;
  QString rest_;
};

// A built-in called with the wrong number of arguments.
class EParamsIncorrect : public EFormulaError {
public:
  EParamsIncorrect(const QString& owner, int count);
};
