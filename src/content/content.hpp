// The web content the host serves: a read-only table of files and the resolver that turns a
// request URL into a response. Pure code over plain structs; no toolkit types.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumifa::content {

/// One compressed file of the embedded table.
struct Entry {
  std::string_view path;  // absolute, begins with "/"
  std::span<const unsigned char> compressed;  // zstd frame
  std::size_t size;  // decompressed size in bytes
};

/// Returns the embedded table, sorted by path (generated at build time).
std::span<const Entry> embedded_entries();

/// A source of file bytes by absolute path.
class Table {
 public:
  virtual ~Table() = default;
  /// Returns the file's bytes, or null when the table has no such path.
  virtual std::shared_ptr<const std::string> find(std::string_view path) const = 0;
  /// Returns every path of the table, sorted.
  virtual std::vector<std::string> paths() const = 0;
  /// True when no file changes while the process runs, so the engine may keep what it was sent.
  virtual bool unchanging() const { return false; }
};

/// Creates the table over the embedded entries; decompressed bytes are cached.
std::unique_ptr<Table> make_embedded_table();

/// Creates a table that reads files under `root` on each request (previewing a content folder).
std::unique_ptr<Table> make_directory_table(std::string root);

/// What the origin answers to one request.
struct Response {
  int status = 200;
  std::string path;  // the table path that was served
  std::string media_type;
  std::vector<std::pair<std::string, std::string>> headers;  // Content-Type included
  std::shared_ptr<const std::string> body;
};

/// Which of the content's origins a request was made to.
enum class Host {
  catalogue,  // the catalogue's document and its files; never a module document
  modules,    // the module documents and their files under /animations/, shown only in frames
  preview,    // lumifa-serve's catalogue name: the catalogue and also module documents opened as pages
};

/// The origins the content is served from, as documents name them (scheme://host[:port]).
struct Origins {
  std::string_view catalogue;
  std::string_view modules;
};

/// Returns the content security policy of the documents served by `host`: a catalogue document
/// frames only module documents (and the blob: downloads they start); a module document may only
/// be framed by the catalogue.
std::string content_security_policy(Host host, const Origins& origins);

/// Returns the media type for a path, from its extension.
std::string_view media_type_for(std::string_view path);

/// Resolves a request URL path (query and fragment allowed) made to `host` to a response: the
/// exact path, then path + ".html", then path + "/index.html", among the files that host serves;
/// else the catalogue document "/index.html" (the catalogue's routes), or 404 on the modules' host.
Response resolve(const Table& table, Host host, std::string_view url_path, const Origins& origins);

}  // namespace lumifa::content
