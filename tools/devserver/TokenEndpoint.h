#pragma once

class Router;
class TokenBook;

// "/token": the OAuth 2.0 resource-owner password grant (RFC 6749 sections 4.3 and 5).
namespace TokenEndpoint {

void registerOn(Router& router, TokenBook& tokens);

} // namespace TokenEndpoint
