#pragma once

class DevStore;
class Router;
struct ServerAccounts;

// The event tracker at "/event-tracker/api/v1/events": HTTP Basic authorisation with a tracker credential,
// one envelope or a JSON array of envelopes, answered with the tracker's two texts. Events are kept once
// per event id, so a batch sent again adds nothing.
namespace TrackerEndpoint {

inline constexpr const char* Path = "/event-tracker/api/v1/events";

void registerOn(Router& router, DevStore& store, const ServerAccounts& accounts);

} // namespace TrackerEndpoint
