/*
 * These tests drive the content resolver and the tables behind it, which map a URL path to bytes,
 * a status and response headers. The Resolve tests mostly use a small in-memory table, so each
 * expected fallback can be read off four known paths. The EmbeddedTable tests compare the built-in
 * table with the content and module folders that the build names through LUMIFA_CONTENT_DIR and
 * LUMIFA_MODULES_DIR. The DirectoryTable tests create a folder under the system's temporary
 * directory, with a file beside its root that must stay unreachable, and delete it at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include <nlohmann/json.hpp>

#include "content/content.hpp"

namespace fs = std::filesystem;
using lumifa::content::Host;
using lumifa::content::Response;
using lumifa::content::Table;

namespace {

// A tiny table: the catalogue, one module folder, one shared script.
class FakeTable final : public Table {
 public:
  // Matches the whole path exactly, with no normalising, so any fallback seen in a test comes from
  // the resolver. A miss is a null pointer. Each hit allocates a new copy, so two lookups of one
  // path give equal bytes behind different pointers.
  std::shared_ptr<const std::string> find(std::string_view path) const override {
    const auto it = files_.find(std::string(path));
    return it == files_.end() ? nullptr : std::make_shared<const std::string>(it->second);
  }
  std::vector<std::string> paths() const override {
    std::vector<std::string> out;
    for (const auto& [path, _] : files_) out.push_back(path);
    return out;
  }

 private:
  std::map<std::string, std::string> files_ = {
      {"/index.html", "catalogue"},
      {"/animations/microscope-3d/index.html", "microscope"},
      {"/animations/_theme/lf-theme.js", "theme"},
      {"/lumifa.svg", "<svg/>"},
  };
};

// Both values reappear in the expected policies: the modules origin in the catalogue's frame-src,
// the catalogue origin in a module's frame-ancestors. Changing one here means changing the literal
// strings in PolicyHasEveryDirective too.
constexpr lumifa::content::Origins kOrigins{.catalogue = "lumifa://localhost", .modules = "lumifa://modules"};

Response resolve(const Table& table, std::string_view url, Host host = Host::catalogue) {
  return lumifa::content::resolve(table, host, url, kOrigins);
}

// Returns the first header whose name matches exactly, including case. A missing header and an
// empty one both give "", which is how a test checks that a script carries no policy.
std::string header(const Response& r, std::string_view name) {
  for (const auto& [key, value] : r.headers)
    if (key == name) return value;
  return {};
}

// Binary mode keeps line ends as they are on disk, which a byte-for-byte comparison needs. A file
// that can't be opened reads as "".
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Resolve, FallsBackInOrderAmongTheFilesOfEachHost) {
  struct Case {
    Host host;
    const char* url;
    int status;
    const char* served;
    const char* body;
  };
  // On the catalogue host a path with no file to serve gives index.html with status 200; on the
  // modules host it gives 404 with an empty path and body. The %2e%2e row shows that escapes do
  // not act as parent steps: decoded and normalised, it would reach /lumifa.svg, which exists, yet
  // the catalogue is served.
  const Case cases[] = {
      {Host::catalogue, "/index.html", 200, "/index.html", "catalogue"},
      {Host::catalogue, "/index", 200, "/index.html", "catalogue"},
      {Host::catalogue, "/", 200, "/index.html", "catalogue"},
      {Host::catalogue, "", 200, "/index.html", "catalogue"},
      {Host::catalogue, "/animations/_theme/lf-theme.js?v=2", 200, "/animations/_theme/lf-theme.js", "theme"},
      {Host::catalogue, "/animations/_theme/../../index.html", 200, "/index.html", "catalogue"},
      {Host::catalogue, "/animations/microscope-3d/%2e%2e/%2e%2e/lumifa.svg", 200, "/index.html", "catalogue"},
      {Host::catalogue, "/index.html%00.png", 200, "/index.html", "catalogue"},
      {Host::catalogue, "/../../etc/passwd", 200, "/index.html", "catalogue"},
      {Host::catalogue, "#/animations/microscope-3d", 200, "/index.html", "catalogue"},
      // A module document never runs on the catalogue's origin, by any spelling.
      {Host::catalogue, "/animations/microscope-3d/index.html", 200, "/index.html", "catalogue"},
      {Host::catalogue, "/animations/microscope-3d", 200, "/index.html", "catalogue"},
      {Host::modules, "/animations/microscope-3d", 200, "/animations/microscope-3d/index.html", "microscope"},
      {Host::modules, "/animations/microscope-3d/index.html?pose=1,2,3#top", 200, "/animations/microscope-3d/index.html", "microscope"},
      {Host::modules, "/animations/_theme/lf-theme.js", 200, "/animations/_theme/lf-theme.js", "theme"},
      // The modules' origin serves nothing outside their folder, and no catalogue in its place.
      {Host::modules, "/index.html", 404, "", ""},
      {Host::modules, "/", 404, "", ""},
      {Host::modules, "/lumifa.svg", 404, "", ""},
      {Host::modules, "/animations/microscope-3d/", 404, "", ""},
      {Host::modules, "/animations/no-such-module/index.html", 404, "", ""},
      {Host::modules, "/animations/../index.html", 404, "", ""},
      {Host::preview, "/animations/microscope-3d", 200, "/animations/microscope-3d/index.html", "microscope"},
      {Host::preview, "/no/such/route", 200, "/index.html", "catalogue"},
  };
  FakeTable table;
  for (const auto& c : cases) {
    const auto r = resolve(table, c.url, c.host);
    EXPECT_EQ(r.status, c.status) << c.url;
    EXPECT_EQ(r.path, c.served) << c.url;
    // The body is dereferenced for 404 answers as well, so a response must carry a non-null body
    // even when it is empty.
    EXPECT_EQ(*r.body, c.body) << c.url;
  }
  // A slash and 1,048,576 letters: a path this long must end in the ordinary fallback, not in an
  // exception.
  const auto long_path = "/" + std::string(1 << 20, 'a');
  EXPECT_EQ(resolve(table, long_path).path, "/index.html");
}

TEST(Resolve, SendsMediaTypeOnEveryFileAndPolicyOnDocuments) {
  FakeTable table;
  const auto doc = resolve(table, "/index");
  EXPECT_EQ(header(doc, "Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(header(doc, "Content-Security-Policy"), lumifa::content::content_security_policy(Host::catalogue, kOrigins));
  // The policy follows the document and not only the host: on the preview host a module gets the
  // modules policy, while "/" below gets the catalogue's.
  for (const Host host : {Host::modules, Host::preview}) {
    const auto module = resolve(table, "/animations/microscope-3d/index.html", host);
    EXPECT_EQ(header(module, "Content-Security-Policy"), lumifa::content::content_security_policy(Host::modules, kOrigins));
  }
  EXPECT_EQ(header(resolve(table, "/", Host::preview), "Content-Security-Policy"),
            lumifa::content::content_security_policy(Host::catalogue, kOrigins));
  const auto script = resolve(table, "/animations/_theme/lf-theme.js");
  EXPECT_EQ(header(script, "Content-Type"), "text/javascript; charset=utf-8");
  EXPECT_EQ(header(script, "Content-Security-Policy"), "");
}

TEST(Resolve, LetsTheEngineKeepOnlyFilesThatCannotChange) {
  FakeTable folder_like;
  // FakeTable overrides only find and paths, so this is the answer for a table that makes no
  // promise that its files stay the same.
  EXPECT_EQ(header(resolve(folder_like, "/index"), "Cache-Control"), "no-cache");
  const auto folder = lumifa::content::make_directory_table(fs::temp_directory_path().string());
  EXPECT_FALSE(folder->unchanging());
  const auto embedded = lumifa::content::make_embedded_table();
  // The last URL names no file in the table, so the long lifetime is checked on a fallback answer
  // too.
  for (const char* url : {"/index.html", "/animations/_vendor/plotly-cartesian.min.js", "/animations/no-such-module/"})
    EXPECT_EQ(header(resolve(*embedded, url), "Cache-Control"), "max-age=31536000, immutable") << url;
}

TEST(Resolve, MediaTypesByExtension) {
  // The type depends on an extension after a dot: "/html" has none, and neither has the LICENSE
  // file, so both get the generic binary type.
  const std::pair<const char*, const char*> cases[] = {
      {"/a/index.html", "text/html; charset=utf-8"}, {"/x.js", "text/javascript; charset=utf-8"},
      {"/x.css", "text/css; charset=utf-8"},         {"/lumifa.svg", "image/svg+xml"},
      {"/t/thumb.png", "image/png"},                 {"/assets/inter-latin-wght-normal-abc.woff2", "font/woff2"},
      {"/_vendor/README.md", "text/markdown; charset=utf-8"}, {"/d.json", "application/json"},
      {"/_vendor/plotly-cartesian-LICENSE", "application/octet-stream"}, {"/html", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(lumifa::content::media_type_for(path), type) << path;
}

TEST(Resolve, PolicyHasEveryDirective) {
  // The catalogue frames only the modules' origin; a module document only lets the catalogue frame it.
  EXPECT_EQ(lumifa::content::content_security_policy(Host::catalogue, kOrigins),
            "default-src 'self'; connect-src 'self'; font-src 'self' data:; frame-src lumifa://modules blob:; "
            "img-src 'self' blob: data:; script-src 'self' 'unsafe-inline'; style-src 'self' 'unsafe-inline'");
  EXPECT_EQ(lumifa::content::content_security_policy(Host::modules, kOrigins),
            "default-src 'self'; connect-src 'self'; font-src 'self' data:; frame-src 'self' blob:; "
            "img-src 'self' blob: data:; script-src 'self' 'unsafe-inline'; style-src 'self' 'unsafe-inline'; "
            "frame-ancestors lumifa://localhost");
}

// The embedded table is exactly the built content tree, byte for byte.
TEST(EmbeddedTable, HoldsExactlyTheBuiltTree) {
  const fs::path root = LUMIFA_CONTENT_DIR;
  std::set<std::string> on_disk;
  // Table paths start with a slash and use forward slashes on every platform. A file at
  // animations/_theme/lf-theme.js under the root becomes "/animations/_theme/lf-theme.js".
  for (const auto& item : fs::recursive_directory_iterator(root))
    if (item.is_regular_file()) on_disk.insert("/" + fs::relative(item.path(), root).generic_string());

  const auto table = lumifa::content::make_embedded_table();
  const auto paths = table->paths();
  EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()), on_disk);
  for (const auto& path : paths) {
    const auto bytes = table->find(path);
    ASSERT_TRUE(bytes) << path;
    // The leading slash has to go first: joining a path that starts at the root would discard the
    // content folder instead of extending it.
    EXPECT_EQ(*bytes, read(root / path.substr(1))) << path;
    // This compares the two pointers, not the bytes, so a table that builds a new string for each
    // call fails here.
    EXPECT_EQ(table->find(path), bytes) << "second request must come from the cache: " << path;
  }
}

// Module folders hold a document and a thumbnail; underscore folders are shared files.
TEST(EmbeddedTable, FollowsTheContentLayout) {
  const std::regex catalogue(R"(/index\.html|/lumifa\.svg|/assets/[\w-]+\.(js|css)|/assets/inter-(cyrillic-ext|cyrillic|greek-ext|greek|vietnamese|latin-ext|latin)-wght-normal-[\w-]+\.woff2)");
  const std::regex script(R"(/assets/[\w-]+\.js)"), stylesheet(R"(/assets/[\w-]+\.css)");
  int scripts = 0, stylesheets = 0;
  // An id is lowercase words or digits joined by single hyphens, so underscore folders can't
  // match. For "/animations/microscope-3d/index.html" the groups are "microscope-3d" and
  // "index.html".
  const std::regex module(R"(/animations/([a-z0-9]+(?:-[a-z0-9]+)*)/(index\.html|thumb\.png|thumb\.svg))");
  const std::set<std::string> shared = {
      "/animations/_theme/lf-theme.js", "/animations/_theme/lf-fullscreen.js", "/animations/_theme/lf-label-drag.js",
      "/animations/_template/figure-template.html", "/animations/_vendor/plotly-cartesian.min.js",
      "/animations/_vendor/plotly-cartesian-LICENSE", "/animations/_vendor/plotly-locale-zh-cn.js",
      "/animations/_vendor/README.md"};

  std::map<std::string, std::set<std::string>> modules;
  // paths() returns a vector by value, so the loop keeps it alive although the table pointer is a
  // temporary that ends before the first pass.
  for (const auto& path : lumifa::content::make_embedded_table()->paths()) {
    std::smatch m;
    if (std::regex_match(path, m, module)) {
      modules[m[1]].insert(m[2]);
    } else {
      EXPECT_TRUE(std::regex_match(path, catalogue) || shared.contains(path)) << "outside the layout: " << path;
      // A match adds 1 and a miss 0, so the totals count the files of each kind.
      scripts += std::regex_match(path, script);
      stylesheets += std::regex_match(path, stylesheet);
    }
  }
  EXPECT_EQ(scripts, 1) << "the catalogue is one script";
  EXPECT_EQ(stylesheets, 1) << "the catalogue has one stylesheet";
  for (const auto& [id, files] : modules) {
    // The pattern allows three file names, so two files with index.html among them means exactly
    // one thumbnail, PNG or SVG.
    EXPECT_EQ(files.size(), 2u) << id;
    EXPECT_TRUE(files.contains("index.html")) << id;
  }
}

// Every module folder (modules/<id>/module.json) is in the table with its document and the
// thumbnail its record names; besides them the table holds the catalogue's 11 files and the 8
// shared ones.
TEST(EmbeddedTable, HoldsEveryRegisteredModule) {
  const auto table = lumifa::content::make_embedded_table();
  std::size_t modules = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(LUMIFA_MODULES_DIR))) {
    const std::string id = entry.path().filename().string();
    if (!entry.is_directory() || id.starts_with("_")) continue;
    // A folder without module.json reads as "", which the parser rejects with an exception, so the
    // test fails instead of passing over the folder.
    const auto record = nlohmann::json::parse(read(entry.path() / "module.json"));
    EXPECT_TRUE(table->find("/animations/" + id + "/" + record.at("thumb").get<std::string>())) << id;
    EXPECT_TRUE(table->find("/animations/" + id + "/index.html")) << id;
    ++modules;
  }
  // Without this, an empty modules folder would run no check in the loop at all.
  EXPECT_GT(modules, 0u);
  // The 19 is 11 catalogue files and 8 shared ones. With 3 modules the table must hold 2 * 3 + 19
  // = 25 paths; adding a catalogue or shared file means changing this number.
  EXPECT_EQ(table->paths().size(), 2 * modules + 19);
}

TEST(DirectoryTable, ServesFilesInsideItsRootOnly) {
  const fs::path root = fs::temp_directory_path() / "lumifa-directory-table";
  // Clears what an interrupted earlier run may have left, since the folder name is fixed.
  fs::remove_all(root);
  fs::create_directories(root / "content" / "animations");
  // The stream is a temporary, so it is flushed and closed at the end of the statement, before the
  // table reads the file.
  std::ofstream(root / "content" / "index.html") << "catalogue";
  std::ofstream(root / "secret.txt") << "outside";
  const auto table = lumifa::content::make_directory_table((root / "content").string());
  EXPECT_EQ(*table->find("/index.html"), "catalogue");
  EXPECT_EQ(table->find("/../secret.txt"), nullptr);
  EXPECT_EQ(table->find("/animations"), nullptr);
  // The length 13 covers the 11 characters of "/index.html", the NUL and the "x". Code that
  // stopped at the NUL would find the real file.
  EXPECT_EQ(table->find(std::string_view("/index.html\0x", 13)), nullptr);
  // The empty animations folder exists on disk but is not listed: only files count as paths.
  EXPECT_EQ(table->paths(), std::vector<std::string>{"/index.html"});
  fs::remove_all(root);
}

// The link is made with POSIX symbolic links.
#ifndef _WIN32
TEST(DirectoryTable, NeverFollowsALinkOutOfItsRoot) {
  const fs::path root = fs::temp_directory_path() / "lumifa-directory-table-link";
  fs::remove_all(root);
  fs::create_directories(root / "content" / "animations");
  std::ofstream(root / "secret.txt") << "outside";
  fs::create_symlink(root / "secret.txt", root / "content" / "animations" / "leak");
  const auto table = lumifa::content::make_directory_table((root / "content").string());
  // The second and third spellings pass through a folder that doesn't exist, yet reduce by text
  // alone to "/animations/leak". Each must be refused after such a reduction as well.
  for (const char* path : {"/animations/leak", "/animations/missing/../leak", "/animations/./missing/../../animations/leak"})
    EXPECT_EQ(table->find(path), nullptr) << path;
  fs::remove_all(root);
}
#endif

}  // namespace
