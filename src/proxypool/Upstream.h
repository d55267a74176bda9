#pragma once

// The upstream proxy the Gateway forwards through, and the one parser that
// turns every proxy text the program reads or a person pastes into one.
//
// Texts it reads:
//   ip:port  ip:port->Country [<supports POST>]   the pool's own forms, split
//                                                 exactly as SplitProxyText does
//   user@host:port                                an HTTP proxy with a login
//   http://host:port  socks5://host:port  socks5h://host:port
//   scheme://user[:password]@host:port            user and password may be %-encoded
//   host:port:user:password                       the form proxy sellers hand out
// Any of them may be followed by "->" and a country. A password is kept in
// memory only: `text` and every text made from an Upstream leave it out.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veilport::proxypool {

enum class UpstreamScheme {
    Http,     // an HTTP proxy: requests in absolute form, CONNECT for tunnels
    Socks5,   // SOCKS5; site names still go to the proxy, IP literals as addresses
    Socks5h,  // SOCKS5 with every name resolved by the proxy
};

// "http", "socks5" or "socks5h".
std::string_view SchemeName(UpstreamScheme scheme);

struct Upstream {
    UpstreamScheme scheme = UpstreamScheme::Http;
    std::string host;  // a name or a dotted IPv4 address, never resolved here
    std::uint16_t port = 0;
    std::optional<std::string> user;
    // Held in memory only; never written to a text, a setting or a file.
    std::optional<std::string> password;
    // The text the user saw, as given; when that text carried a password, the
    // same upstream written without it (see displayText).
    std::string text;
    // The text after the first "->", as SplitProxyText gives it.
    std::string country;

    bool isSocks() const { return scheme != UpstreamScheme::Http; }
    bool hasLogin() const { return user.has_value(); }

    // "host:port", the address the tested list is keyed by.
    std::string hostPort() const;

    // The upstream as a person may read it, never with a password:
    // "host:port" for an HTTP proxy without a login (the pool's own form),
    // otherwise "scheme://[user@]host:port".
    std::string displayText() const;

    // Same scheme, host, port and user: what a stored password is kept under.
    bool sameAccount(const Upstream& other) const;
};

// Why a text did not parse: a sentence for a person that quotes the text
// (with any password in it masked).
struct UpstreamParse {
    std::optional<Upstream> upstream;
    std::string error;

    explicit operator bool() const { return upstream.has_value(); }
};

// Pure: no lookups, no sockets. A text that parses has a host of name
// characters, a port from 1 to 65535, a known scheme, and user name and
// password of at most 255 bytes (the most SOCKS5 can carry).
[[nodiscard]] UpstreamParse ParseUpstream(std::string_view text);

// The text with whatever stands where a password would be replaced by "***",
// for quoting a text that may carry one in a message.
std::string MaskPassword(std::string_view text);

}  // namespace veilport::proxypool
