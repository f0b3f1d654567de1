// The strict readers of the app's "App Settings.json" and "Folder Redirects.json".
#include "setup/app_settings.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

const std::string BOM = "\xEF\xBB\xBF";

struct ChosenCase {
  std::string text;
  bool readable;
  Chosen chosen;
};

TEST(ReadChosen, Cases) {
  const ChosenCase cases[] = {
      {R"({"language":"de","appearance":2})", true, {"de", 2}},
      {BOM + R"({"language":"de","appearance":2})", true, {"de", 2}},
      {" \r\n{\"appearance\":1}\t", true, {std::nullopt, 1}},
      {R"({"appearance":null})", true, {}},
      {R"({"language":null,"other":[1,2,{"x":null}]})", true, {}},
      {"{}", true, {}},
      {R"({"appearance":2,"language":"ja"})", true, {"ja", 2}},
      // What the window then ignores is still a valid number.
      {R"({"appearance":-1})", true, {std::nullopt, -1}},
      {R"({"appearance":-2147483648})", true, {std::nullopt, -2147483647 - 1}},
      {R"({"appearance":2147483647})", true, {std::nullopt, 2147483647}},
      // The array form may stop early.
      {"[]", true, {}},
      {R"(["ru"])", true, {"ru", std::nullopt}},
      {R"(["ru",0])", true, {"ru", 0}},
      {R"([null,2])", true, {std::nullopt, 2}},
      {R"(["ru",0,1])", false, {}},
      {R"({"appearance":2.5})", false, {}},
      {R"({"appearance":2.0})", false, {}},
      {R"({"appearance":1e0})", false, {}},
      {R"({"appearance":3000000000})", false, {}},
      {R"({"appearance":2147483648})", false, {}},
      {R"({"appearance":-2147483649})", false, {}},
      {R"({"appearance":"2"})", false, {}},
      {R"({"appearance":true})", false, {}},
      {R"({"language":5})", false, {}},
      {R"({"language":"de","language":"fr"})", false, {}},
      {R"({"language":"de"} x)", false, {}},
      {R"({"language":"de"}{})", false, {}},
      {"null", false, {}},
      {"\"de\"", false, {}},
      {"", false, {}},
      {BOM, false, {}},
      {BOM + BOM + "{}", false, {}},
      {"{\"language\":\"\xC3\"}", false, {}},
      {std::string("{\"language\":\"de\"}\0", 18), false, {}},
  };
  for (const ChosenCase& c : cases) {
    SCOPED_TRACE(c.text);
    const auto read = read_chosen(c.text);
    ASSERT_EQ(read.has_value(), c.readable) << (read ? debug_chosen(*read) : read.error().message);
    if (read) {
      EXPECT_EQ(*read, c.chosen);
    }
  }
}

TEST(ReadChosen, TheErrorSaysWhatIsWrong) {
  const std::pair<std::string, std::string> cases[] = {
      {R"({"appearance":2.5})", "invalid type: floating point `2.5`, expected i32 at appearance"},
      {R"({"appearance":3000000000})", "invalid value: integer `3000000000`, expected i32 at appearance"},
      {R"({"language":"de","language":"fr"})", "duplicate field `language`"},
  };
  for (const auto& [text, error] : cases) {
    const auto read = read_chosen(text);
    ASSERT_FALSE(read) << text;
    EXPECT_EQ(read.error().message, error);
  }
}

std::string redirect(
    const std::string& target,
    const std::string& more =
        R"(,"folder":"C:\\Users\\a\\AppData\\Local\\npm-cache","backup":null,"previousTemp":null)") {
  return R"({"diskId":"d1","target":)" + target + R"(,"root":"R:\\","onDisk":"R:\\npm")" + more + "}";
}

std::string file_of(const std::string& redirects) { return R"({"redirects":[)" + redirects + "]}"; }

struct RedirectsCase {
  std::string text;
  bool readable;
  std::size_t count;
};

TEST(ReadRedirects, Cases) {
  const std::string npm = R"({"kind":"known","value":"npm"})";
  const RedirectsCase cases[] = {
      {R"({"redirects":[]})", true, 0},
      {BOM + R"({"redirects":[]})", true, 0},
      {R"({"redirects":[],"written":"2025-01-01"})", true, 0},
      {"[[]]", true, 0},
      {file_of(redirect(npm)), true, 1},
      {BOM + file_of(redirect(npm)), true, 1},
      {file_of(redirect(npm) + "," + redirect(R"({"kind":"temp"})")), true, 2},
      // Only "diskId", "target", "root" and "onDisk" are required.
      {file_of(redirect(npm, "")), true, 1},
      {file_of(R"({"diskId":"d1","target":{"kind":"temp"},"onDisk":"R:\\t"})"), false, 0},
      {file_of(R"({"target":{"kind":"temp"},"root":"R:\\","onDisk":"R:\\t"})"), false, 0},
      {file_of(redirect(npm, R"(,"previousTemp":["C:\\T",null])")), true, 1},
      {file_of(redirect(npm, R"(,"previousTemp":[null,null])")), true, 1},
      {file_of(redirect(npm, R"(,"previousTemp":["C:\\T"])")), false, 0},
      {file_of(redirect(npm, R"(,"previousTemp":["a","b","c"])")), false, 0},
      {file_of(redirect(npm, R"(,"previousTemp":[1,null])")), false, 0},
      {file_of(redirect(npm, R"(,"root":"R:\\")")), false, 0},
      {file_of(redirect(npm, R"(,"folder":5)")), false, 0},
      // The array form of a redirect has all seven elements.
      {file_of(R"(["d1",["known","pip"],null,null,"R:\\","R:\\pip",null])"), true, 1},
      {file_of(R"(["d1",["known","pip"],null,null,"R:\\","R:\\pip"])"), false, 0},
      {file_of(R"(["d1",["known","pip"],null,null,"R:\\","R:\\pip",null,null])"), false, 0},
      {"{}", false, 0},
      {R"({"redirects":null})", false, 0},
      {R"({"redirects":{}})", false, 0},
      {R"({"redirects":[],"redirects":[]})", false, 0},
      {"[]", false, 0},
      {"[[],[]]", false, 0},
      {R"({"redirects":[]} [])", false, 0},
      {"", false, 0},
  };
  for (const RedirectsCase& c : cases) {
    SCOPED_TRACE(c.text);
    const auto read = read_redirects(c.text);
    ASSERT_EQ(read.has_value(), c.readable) << (read ? debug_redirects(*read) : read.error().message);
    if (read) {
      EXPECT_EQ(read->redirects.size(), c.count);
    }
  }
}

struct TargetCase {
  std::string json;
  std::string debug;  // empty: refused
};

TEST(ReadRedirectTarget, Cases) {
  const TargetCase cases[] = {
      {R"({"kind":"known","value":"npm"})", "Known(Npm)"},
      {R"({"value":"npm","kind":"known"})", "Known(Npm)"},
      {R"({"kind":"known","value":{"nugethttp":null}})", "Known(NugetHttp)"},
      {R"(["known","firefox"])", "Known(Firefox)"},
      {R"({"kind":"temp"})", "Temp"},
      {R"({"kind":"temp","value":null})", "Temp"},
      {R"({"value":null,"kind":"temp"})", "Temp"},
      {R"(["temp",null])", "Temp"},
      {R"({"kind":"app","value":"Code"})", "App(\"Code\")"},
      {R"({"value":"C:\\x","kind":"folder"})", "Folder(\"C:\\\\x\")"},
      {R"({"kind":"folder","value":"C:\\x","other":1})", "Folder(\"C:\\\\x\")"},
      {R"({"kind":"app"})", ""},
      {R"({"kind":"folder"})", ""},
      {R"({"kind":"known"})", ""},
      {R"({"kind":"temp","value":"x"})", ""},
      {R"({"kind":"known","value":"bower"})", ""},
      {R"({"kind":"known","value":"NPM"})", ""},
      {R"({"kind":"known","value":{"npm":1}})", ""},
      {R"({"kind":"known","value":{"npm":null,"pip":null}})", ""},
      {R"({"kind":"cache","value":"x"})", ""},
      {R"({"kind":"Temp"})", ""},
      {R"({"value":"npm"})", ""},
      {R"({"kind":"app","kind":"app","value":"x"})", ""},
      {R"({"kind":"app","value":"x","value":"y"})", ""},
      {R"({"kind":"app","value":5})", ""},
      {R"(["temp"])", ""},
      {R"(["app","x","y"])", ""},
      {R"("temp")", ""},
      {"null", ""},
  };
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.json);
    const auto json = protocol::parse_json(c.json);
    ASSERT_TRUE(json) << json.error().message;
    const auto target = read_redirect_target(*json);
    if (c.debug.empty()) {
      EXPECT_FALSE(target);
      continue;
    }
    ASSERT_TRUE(target) << target.error().message;
    const auto file = read_redirects(file_of(redirect(c.json)));
    ASSERT_TRUE(file) << file.error().message;
    EXPECT_NE(debug_redirects(*file).find("target: " + c.debug + ","), std::string::npos)
        << debug_redirects(*file);
  }
}

TEST(RedirectFileNamesUser, Cases) {
  const struct {
    Result<std::string> contents;
    bool named;
  } cases[] = {
      {std::unexpected(Error("missing", 2)), false},
      {std::unexpected(Error("no folder", 3)), false},
      {std::unexpected(Error("refused")), true},
      {std::unexpected(Error("access denied", 5)), true},
      {R"({"redirects":[]})", false},
      {file_of(redirect(R"({"kind":"temp"})")), true},
      {"{}", true},
      {"", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(redirect_file_names_user(c.contents), c.named)
        << (c.contents ? *c.contents : c.contents.error().message);
  }
}

}  // namespace
}  // namespace qv
