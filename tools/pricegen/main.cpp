// pricegen: writes a seeded, realistic price file, MetaStock folder or tick file.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "metastockwriter.h"
#include "pricegenerator.h"

namespace {

// Turns the command line into generator options and runs one of three writers, chosen by the
// format. Options come as name and value pairs and are checked as they are read, so the first bad
// one ends the run, while a repeated option overrides the earlier value. One set of price options
// serves all formats: the text file takes it whole, each MetaStock security gets a copy with its
// own seed, and the tick file takes over a few fields. The exit code is 0 for success or help, 2
// for a bad command line and 1 when writing fails.
void Usage()
{
  std::fputs(
      "usage: pricegen [options] --out FILE|DIR\n"
      "  --format text|metastock|gentick  what to write (default text); metastock\n"
      "                     writes a folder DIR, gentick a tick file\n"
      "  --securities N     metastock: securities F1, F2 ... (default 3); above 255\n"
      "                     they are listed in XMASTER\n"
      "  --numbers A,B,...  metastock: these file numbers (1..65535) instead\n"
      "  --fields N         metastock: fields per record, 5..8 (default 7)\n"
      "  --days N           gentick: weekdays of ticks (default 5)\n"
      "  --ticks N          gentick: ticks a day (default 500)\n"
      "  --seed N           random seed (default 1)\n"
      "  --interval D|W|M|I daily, weekly, monthly or intraday (default D)\n"
      "  --minutes N        intraday bar length in minutes (default 5)\n"
      "  --bars N           number of bars (default 1000)\n"
      "  --start YYYY-MM-DD first date (default 2000-01-03)\n"
      "  --decimals N       decimals of the prices, 0..7 (default 2)\n"
      "  --price X          starting price (default 100)\n"
      "  --separator comma|tab|blank  column separator (default comma)\n"
      "  --date iso|us|compact        yyyy-mm-dd, mm/dd/yyyy or yyyymmdd (default iso)\n",
      stderr);
}

// The whole string has to be a number: "12x" fails because end stops at the x, and "" fails
// because end stays at s. v is written even on failure, so callers must look at the result before
// they use it.
bool ToLong(const char* s, long long& v)
{
  char* end = nullptr;
  v = std::strtoll(s, &end, 10);
  return end != s && *end == '\0';
}

}  // namespace

int main(int argc, char** argv)
{
  TPriceGenOptions opt;
  TTickGenOptions ticks;
  std::string out;
  std::string format = "text";
  long long securities = 3;
  int fields = 7;
  std::vector<int32_t> numbers;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    }
    // Every option except help takes a value, so this test comes before the name is looked at. An
    // unknown name in last place is therefore reported as needing a value.
    if (i + 1 >= argc) {
      std::fprintf(stderr, "pricegen: %s needs a value\n", a.c_str());
      return 2;
    }
    const char* v = argv[++i];
    long long n = 0;
    bool ok = true;
    if (a == "--seed") {
      ok = ToLong(v, n);
      opt.seed = static_cast<uint64_t>(n);
    } else if (a == "--interval") {
      // The length test has to come first: strchr also finds the terminating zero, so an empty
      // value would otherwise pass as an interval.
      ok = std::strlen(v) == 1 && std::strchr("DWMI", v[0]);
      opt.interval = v[0];
    } else if (a == "--minutes") {
      ok = ToLong(v, n) && n >= 1 && n <= 390;
      opt.minutes = static_cast<int>(n);
    } else if (a == "--bars") {
      ok = ToLong(v, n) && n >= 0;
      opt.bars = n;
    } else if (a == "--start") {
      // The month is checked before DaysInMonth is called, because that function uses it as a
      // table index. 2001-02-29 is refused here, 2000-02-29 is accepted.
      ok = std::sscanf(v, "%d-%d-%d", &opt.year, &opt.month, &opt.day) == 3 && opt.year >= 1900 &&
           opt.year <= 9000 && opt.month >= 1 && opt.month <= 12 && opt.day >= 1 &&
           opt.day <= pricegen::TDay::DaysInMonth(opt.year, opt.month);
    } else if (a == "--decimals") {
      ok = ToLong(v, n) && n >= 0 && n <= 7;
      opt.decimals = static_cast<int>(n);
    } else if (a == "--price") {
      char* end = nullptr;
      opt.startPrice = std::strtod(v, &end);
      // strtod also reads "nan"; the comparison with 0 is false for it, so it is refused like a
      // negative price.
      ok = end != v && *end == '\0' && opt.startPrice > 0;
    } else if (a == "--separator") {
      const std::string s = v;
      ok = s == "comma" || s == "tab" || s == "blank";
      opt.separator = s == "tab" ? '\t' : s == "blank" ? ' ' : ',';
    } else if (a == "--date") {
      const std::string s = v;
      ok = s == "iso" || s == "us" || s == "compact";
      opt.dateStyle = s == "us" ? 1 : s == "compact" ? 2 : 0;
    } else if (a == "--format") {
      format = v;
      ok = format == "text" || format == "metastock" || format == "gentick";
    } else if (a == "--securities") {
      ok = ToLong(v, securities) && securities >= 1 && securities <= 4000;
    } else if (a == "--numbers") {
      numbers.clear();
      // Each pass reads one number and steps over the comma behind it. "300,5" gives 300 and 5,
      // "1,,2" fails because nothing is read at the second comma, and a comma at the very end is
      // accepted. An empty value never enters the loop and is caught by the test below.
      for (const char* q = v; ok && *q;) {
        char* end = nullptr;
        const long x = std::strtol(q, &end, 10);
        ok = end != q && x >= 1 && x <= 65535 && (*end == ',' || *end == '\0');
        numbers.push_back(static_cast<int32_t>(x));
        q = *end == ',' ? end + 1 : end;
      }
      ok = ok && !numbers.empty();
    } else if (a == "--fields") {
      ok = ToLong(v, n) && n >= 5 && n <= 8;
      fields = static_cast<int>(n);
    } else if (a == "--days") {
      ok = ToLong(v, n) && n >= 1 && n <= 100000;
      ticks.days = static_cast<int>(n);
    } else if (a == "--ticks") {
      ok = ToLong(v, n) && n >= 1 && n <= 1000000;
      ticks.ticksPerDay = static_cast<int>(n);
    } else if (a == "--out") {
      out = v;
    } else {
      std::fprintf(stderr, "pricegen: unknown option %s\n", a.c_str());
      Usage();
      return 2;
    }
    if (!ok) {
      std::fprintf(stderr, "pricegen: bad value for %s: %s\n", a.c_str(), v);
      return 2;
    }
  }
  if (out.empty()) {
    Usage();
    return 2;
  }
  if (format == "metastock") {
    // Checked after the loop because the format and the decimals can be given in either order.
    if (opt.decimals > 4) {
      std::fprintf(stderr, "pricegen: metastock prices take at most 4 decimals\n");
      return 2;
    }
    ::mkdir(out.c_str(), 0755);
    // Explicit file numbers win over the count of securities; the count only fills an empty list
    // with 1, 2, 3 and so on.
    if (numbers.empty())
      for (long long i = 1; i <= securities; ++i)
        numbers.push_back(static_cast<int32_t>(i));
    std::vector<TMsGenSecurity> list;
    for (const int32_t i : numbers) {
      TMsGenSecurity s;
      s.fileNo = i;
      s.symbol = "SYM" + std::to_string(i);
      s.name = "Security " + std::to_string(i);
      s.longName = "Generated security number " + std::to_string(i);
      s.fields = fields;
      s.prices = opt;
      // The seed depends on the file number, not on the place in the list, so a security keeps its
      // prices when others are added. With seed 1, file 3 uses seed 4.
      s.prices.seed = opt.seed + static_cast<uint64_t>(i);
      list.push_back(s);
    }
    // The result of mkdir is not looked at: an existing folder is reused, and a folder that could
    // not be made shows up here when its first file cannot be opened.
    if (!WriteMetaStockFolder(out, list)) {
      std::fprintf(stderr, "pricegen: cannot write the folder %s\n", out.c_str());
      return 1;
    }
    return 0;
  }
  if (format == "gentick") {
    ticks.seed = opt.seed;
    ticks.year = opt.year;
    ticks.month = opt.month;
    ticks.day = opt.day;
    // More than 4 decimals are cut to 4 without a message, unlike the MetaStock branch, which
    // refuses them.
    ticks.decimals = std::min(opt.decimals, 4);
    ticks.startPrice = opt.startPrice;
    if (!pricegen::WriteBytes(out, GenerateTickText(ticks))) {
      std::fprintf(stderr, "pricegen: cannot write %s\n", out.c_str());
      return 1;
    }
    return 0;
  }
  if (!WritePriceFile(opt, out)) {
    std::fprintf(stderr, "pricegen: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
