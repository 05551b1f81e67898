-- The chat service's own server side, on top of a stock Prosody:
--
--  * after resource binding, the presence that carries the remote key and
--    the server time (namespace "config:xmpp:time_key") and the presence that
--    lists the user's rooms (namespace
--    "http://jabber.org/protocol/muc#user_mucs");
--  * for every message a client sends with a body id, the "mstat" receipt
--    that tells the client the service has taken the message;
--  * the service's friend protocol: verification modes, friend requests
--    (with a reason, an answer or none) and their answers, confirming a
--    request, the friend list, deleting friends, the receive-message limit;
--  * push notices per peer ("mac_push_notice"): shielding a peer, lifting
--    it, reading one peer's state and the list of shielded peers;
--  * a peer's read mark (type "readmark", read_type "1", written to the
--    user's own account with the peer in the body's extendInfo) also goes to
--    that peer;
--  * room presences reach the user as the service writes them: a member
--    whose real JID the room shows also carries its user name and domain
--    ("real_jid", "domain") on the room's item;
--  * every one-to-one and group message a client sends with a body id is
--    stamped with the service's time as it is routed ("stime" in
--    "jabber:stime:delay", "yyyyMMddTHH:mm:ss" in UTC; one the client wrote
--    itself is dropped), and the service keeps what it routed: with
--    zarvo_history_file set, each such message is appended to that file as
--    one JSON line, where the stand-in's history endpoints read it
--    ({"F", "FH", "T", "TH", "B"} for a one-to-one message, {"room", "N",
--    "B"} for a group message; "B" is the message as routed), and so are
--    the user's one-to-one read marks ({"readmark": read_type "0" or "1",
--    "U", "UH", "B": the body text}), which end what the service counts as
--    unread;
--  * a revoke a member sends to a room goes to every occupant from the
--    member's occupant address (room@conference/nick), as the service's
--    rooms relay it; a non-occupant's is refused.
--
-- Options (all optional):
--   zarvo_remote_keys = { alice = "K-alice" }  -- per user; else zarvo_remote_key
--   zarvo_remote_key = "K"                     -- for everyone; else a new key per session
--   zarvo_user_mucs = { alice = "r1@conference.localhost,r2@conference.localhost" }
--   zarvo_time_offset = 0                      -- seconds added to the server clock
--   zarvo_friends = { alice = '[{"F":"bob","H":"localhost","V":1}]' }
--                                              -- the friend list a user's
--                                              -- "get_user_friends" gets; a user
--                                              -- without one gets the friends made
--                                              -- here, or an error when there are none
--   zarvo_friend_modes = { bob = { mode = 2, question = "Q", answer = "A" } }
--                                              -- verification modes (0 refuse, 1 confirm
--                                              -- each request, 2 question, 3 accept all)
--   zarvo_default_friend_mode = 1              -- for users without one
--   zarvo_history_file = "/path/routed.jsonl"  -- where routed messages are kept

local st = require "util.stanza";
local json = require "util.json";
local jid_prep = require "util.jid".prep;
local jid_bare = require "util.jid".bare;
local jid_split = require "util.jid".split;
local new_id = require "util.id".long;

local remote_keys = module:get_option("zarvo_remote_keys", {});
local remote_key = module:get_option_string("zarvo_remote_key", nil);
local user_mucs = module:get_option("zarvo_user_mucs", {});
local time_offset = module:get_option_number("zarvo_time_offset", 0);
local friends = module:get_option("zarvo_friends", {});
local history_path = module:get_option_string("zarvo_history_file", nil);
local friend_modes = module:get_option("zarvo_friend_modes", {});
local default_friend_mode = module:get_option_number("zarvo_default_friend_mode", 1);
local filters = require "util.filters";

local function key_for(username)
	return remote_keys[username] or remote_key or new_id();
end

local function send_service_presences(session)
	if not session or session.type ~= "c2s" or not session.username then return; end
	local now = os.time() + time_offset;
	session.send(st.stanza("presence", {
		xmlns = "config:xmpp:time_key";
		key_value = key_for(session.username);
		time_value = string.format("%d", now);
	}));
	session.send(st.stanza("presence", {
		xmlns = "http://jabber.org/protocol/muc#user_mucs";
		muc_domains = user_mucs[session.username] or "";
	}));
	module:log("debug", "sent the key and the room list to %s", session.full_jid or "?");
end

-- What waits for a user to come online (friend requests and answers).
local waiting = {};

local function flush_waiting(session)
	local queue = waiting[session.username];
	if not queue then return; end
	waiting[session.username] = nil;
	for _, stanza in ipairs(queue) do session.send(stanza); end
end

-- The bind result is written when this event returns: send right after it.
module:hook("resource-bind", function(event)
	local session = event.session;
	module:add_timer(0, function()
		send_service_presences(session);
		flush_waiting(session);
	end);
end);

local function acknowledge(event)
	local origin, stanza = event.origin, event.stanza;
	if origin.type ~= "c2s" then return; end
	local t = stanza.attr.type;
	if t == "error" or t == "mstat" then return; end
	local body = stanza:get_child("body");
	local id = body and body.attr.id;
	if not id or id == "" then return; end
	origin.send(st.message({ type = "mstat" }):tag("body", { id = id }):up());
end

module:hook("pre-message/bare", acknowledge, 1000);
module:hook("pre-message/full", acknowledge, 1000);
module:hook("pre-message/host", acknowledge, 1000);

-- The friend protocol. Friendships, requests waiting for a confirmation and
-- the settings users make live in memory for the server's lifetime.
local friendships = {};      -- user -> { friend = true }
local requests = {};         -- target user -> { requester = true }
local modes_set = {};        -- user -> { mode, question, answer }
local recv_limits = {};      -- user -> mode
local shielded = {};         -- user -> { "peer@domain" = true }

local function user_of(jid)
	local node, host = jid_split(jid_bare(jid or ""));
	if not node or host ~= module.host then return nil; end
	return node;
end

local function mode_of(user)
	local set = modes_set[user];
	if set then return set.mode, set.question, set.answer; end
	local configured = friend_modes[user];
	if type(configured) == "table" then
		return tonumber(configured.mode) or default_friend_mode, configured.question, configured.answer;
	end
	return tonumber(configured) or default_friend_mode;
end

-- Every online session of the user gets a copy; an offline user gets it at
-- the next login.
local function deliver(user, stanza)
	local account = prosody.bare_sessions[user .. "@" .. module.host];
	if account and next(account.sessions) then
		for _, session in pairs(account.sessions) do session.send(st.clone(stanza)); end
		return;
	end
	waiting[user] = waiting[user] or {};
	table.insert(waiting[user], stanza);
end

-- The outcome of a request, told to `user` about `peer`.
local function answer(user, peer, result, reason, direction)
	deliver(user, st.stanza("presence", {
		xmlns = "jabber:x:verify_friend";
		type = "verify_friend";
		from = peer .. "@" .. module.host;
		to = user .. "@" .. module.host;
		direction = tostring(direction);
		result = result;
		reason = reason or "";
	}));
end

local function befriend(a, b)
	friendships[a] = friendships[a] or {};
	friendships[b] = friendships[b] or {};
	friendships[a][b] = true;
	friendships[b][a] = true;
end

-- A request: with a reason it waits for the target's confirmation (mode 1);
-- otherwise the target's mode decides at once.
local function on_friend_request(session, stanza)
	local requester = session.username;
	local target = user_of(stanza.attr.to);
	if not target or target == requester then
		answer(requester, target or "unknown", "failed", "用户不存在", 1);
		return;
	end
	local mode, _, expected = mode_of(target);
	if stanza.attr.method == "manual_authentication_confirm" then
		if mode ~= 1 then
			answer(requester, target, "failed", mode == 0 and "对方拒绝添加好友" or "对方不需要验证信息", 1);
			return;
		end
		requests[target] = requests[target] or {};
		requests[target][requester] = true;
		deliver(target, st.stanza("presence", {
			xmlns = "jabber:x:verify_friend";
			type = "verify_friend";
			method = "manual_authentication_confirm";
			from = requester .. "@" .. module.host;
			to = target .. "@" .. module.host;
			body = stanza.attr.body or "";
		}));
		return;
	end
	if mode == 3 or (mode == 2 and expected ~= nil and stanza.attr.answer == expected) then
		befriend(requester, target);
		answer(requester, target, "success", "", 1);
		answer(target, requester, "success", "", 2);
	elseif mode == 2 then
		answer(requester, target, "failed", "答案错误", 1);
	elseif mode == 0 then
		answer(requester, target, "refused", "对方拒绝添加好友", 1);
	else
		answer(requester, target, "failed", "需要验证信息", 1);
	end
end

-- The target's confirmation: only of a request that waits for it.
local function on_confirmation(session, stanza)
	local target = session.username;
	local requester = user_of(stanza.attr.to);
	local pending = requester and requests[target] and requests[target][requester];
	if not pending then
		answer(target, requester or "unknown", "failed", "没有待处理的请求", 2);
		return;
	end
	requests[target][requester] = nil;
	if stanza.attr.result == "allow" then
		befriend(requester, target);
		answer(requester, target, "success", "", 1);
		answer(target, requester, "success", "", 2);
	else
		answer(requester, target, "refused", "对方拒绝了你的请求", 1);
	end
end

-- The protocol's presences carry a namespace of their own, which the
-- server would refuse as an unknown stream element: they are taken here.
local function friend_presences(stanza, session)
	if stanza.name ~= "presence" or session.type ~= "c2s" or not session.username then return stanza; end
	if stanza.attr.xmlns == "jabber:x:verify_friend" then
		on_friend_request(session, stanza);
		return nil;
	elseif stanza.attr.xmlns == "jabber:x:manual_authentication" then
		on_confirmation(session, stanza);
		return nil;
	end
	return stanza;
end

local function watch_session(session)
	if session.type == "c2s" or session.type == "c2s_unauthed" then
		filters.add_filter(session, "stanzas/in", friend_presences, 1000);
	end
end
filters.add_filter_hook(watch_session);
function module.unload()
	filters.remove_filter_hook(watch_session);
end

-- A user's verification mode, asked by whoever wants to add the user. The
-- question goes out; the answer stays here.
-- (A user reading her own asks her own account: prosody hands that on as
-- "self", with the address taken off.)
local function own_or_addressed(origin, stanza)
	if stanza.attr.to == nil then return origin.username; end
	return user_of(stanza.attr.to);
end

local function get_verify_friend_mode(event)
	local origin, stanza = event.origin, event.stanza;
	local target = own_or_addressed(origin, stanza);
	if not target then return; end
	local mode, question = mode_of(target);
	local attrs = { xmlns = "jabber:iq:verify_friend_mode", mode = tostring(mode) };
	if mode == 2 and question then attrs.question = question; end
	origin.send(st.reply(stanza):tag("get_verify_friend_mode", attrs));
	return true;
end
module:hook("iq-get/bare/jabber:iq:verify_friend_mode:get_verify_friend_mode", get_verify_friend_mode);
module:hook("iq-get/self/jabber:iq:verify_friend_mode:get_verify_friend_mode", get_verify_friend_mode);

module:hook("iq-set/self/jabber:iq:verify_friend_mode:set_verify_friend_mode", function(event)
	local origin, stanza = event.origin, event.stanza;
	local child = stanza.tags[1];
	local mode = tonumber(child.attr.mode);
	if not mode or mode < 0 or mode > 3 then
		origin.send(st.error_reply(stanza, "modify", "bad-request"));
		return true;
	end
	local set = { mode = mode };
	if child.attr.question and child.attr.answer then
		set.question, set.answer = child.attr.question, child.attr.answer;
	elseif modes_set[origin.username] then
		set.question, set.answer = modes_set[origin.username].question, modes_set[origin.username].answer;
	end
	modes_set[origin.username] = set;
	origin.send(st.reply(stanza));
	return true;
end);

module:hook("iq-set/self/jabber:x:delete_friend:delete_friend", function(event)
	local origin, stanza = event.origin, event.stanza;
	local child = stanza.tags[1];
	local other = child.attr.jid;
	local mine = friendships[origin.username];
	local result = "failed";
	if other and mine and mine[other] then
		mine[other] = nil;
		if child.attr.mode == "2" and friendships[other] then friendships[other][origin.username] = nil; end
		result = "success";
	end
	origin.send(st.reply(stanza):tag("delete_friend", { xmlns = "jabber:x:delete_friend", result = result }));
	return true;
end);

local function get_recv_msg_limit(event)
	local origin, stanza = event.origin, event.stanza;
	local target = own_or_addressed(origin, stanza);
	if not target then return; end
	origin.send(st.reply(stanza):tag("get_recv_msg_limit", {
		xmlns = "jabber:x:recv_msg_limit", mode = tostring(recv_limits[target] or 2) }));
	return true;
end
module:hook("iq-get/bare/jabber:x:recv_msg_limit:recv_msg_limit", get_recv_msg_limit);
module:hook("iq-get/self/jabber:x:recv_msg_limit:recv_msg_limit", get_recv_msg_limit);

module:hook("iq-set/self/jabber:x:recv_msg_limit:recv_msg_limit", function(event)
	local origin, stanza = event.origin, event.stanza;
	local mode = tonumber(stanza.tags[1].attr.mode);
	if not mode or mode < 0 or mode > 2 then
		origin.send(st.error_reply(stanza, "modify", "bad-request"));
		return true;
	end
	recv_limits[origin.username] = mode;
	origin.send(st.reply(stanza));
	return true;
end);

-- Push notices per peer: a user shields a peer ("mac_push_notice"), lifts
-- it again ("cancel_mac_push_notice"), reads one peer's state
-- ("get_mac_push_notice", result "shield") or the list of shielded peers.
local push_ns = "http://jabber.org/protocol/mac_push_notice";

local function peer_of(child)
	if not child.attr.jid or child.attr.jid == "" then return nil; end
	return child.attr.jid .. "@" .. (child.attr.domain or module.host);
end

local function shield_handler(on)
	return function(event)
		local origin, stanza = event.origin, event.stanza;
		local peer = peer_of(stanza.tags[1]);
		if not peer then origin.send(st.error_reply(stanza, "modify", "bad-request")); return true; end
		shielded[origin.username] = shielded[origin.username] or {};
		shielded[origin.username][peer] = on or nil;
		origin.send(st.reply(stanza));
		return true;
	end;
end
module:hook("iq-set/self/"..push_ns..":mac_push_notice", shield_handler(true));
module:hook("iq-set/self/"..push_ns..":cancel_mac_push_notice", shield_handler(false));

module:hook("iq-get/self/"..push_ns..":get_mac_push_notice", function(event)
	local origin, stanza = event.origin, event.stanza;
	local peer = peer_of(stanza.tags[1]);
	local on = peer and shielded[origin.username] and shielded[origin.username][peer];
	origin.send(st.reply(stanza):tag("get_mac_push_notice", { xmlns = push_ns, result = on and "shield" or "none" }));
	return true;
end);

module:hook("iq-get/self/"..push_ns..":mac_push_notice", function(event)
	local origin, stanza = event.origin, event.stanza;
	local reply = st.reply(stanza);
	for peer in pairs(shielded[origin.username] or {}) do
		reply:tag("mac_push_notice", { xmlns = push_ns, shield_user = (jid_split(peer)) }):up();
	end
	origin.send(reply);
	return true;
end);

-- The friend list of the service's own protocol ("jabber:x:get_friend"),
-- sent to the user's own account: the configured one, else the friends made
-- here.
module:hook("iq-get/self/jabber:x:get_friend:get_user_friends", function(event)
	local origin, stanza = event.origin, event.stanza;
	local list = friends[origin.username];
	if not list and friendships[origin.username] then
		local entries = {};
		for friend in pairs(friendships[origin.username]) do
			table.insert(entries, { F = friend, H = module.host, V = 1 });
		end
		list = #entries > 0 and json.encode_array(entries) or "[]";
	end
	if not list then return; end
	origin.send(st.reply(stanza):tag("get_user_friends", { xmlns = "jabber:x:get_friend", friends = list }));
	return true;
end);

-- The client writes a peer's read mark to its own account; the service
-- hands a copy to the peer named in the body's extendInfo.
module:hook("pre-message/bare", function(event)
	local origin, stanza = event.origin, event.stanza;
	if origin.type ~= "c2s" or not event.to_self then return; end
	if stanza.attr.type ~= "readmark" or stanza.attr.read_type ~= "1" then return; end
	local body = stanza:get_child("body");
	local peer = body and jid_prep(body.attr.extendInfo or "");
	if not peer or jid_bare(peer) ~= peer then return; end
	local copy = st.clone(stanza);
	copy.attr.to = peer;
	copy.attr.from = origin.full_jid;
	module:send(copy, origin);
end, 500);

module:hook("presence/full", function(event)
	local x = event.stanza:get_child("x", "http://jabber.org/protocol/muc#user");
	local item = x and x:get_child("item");
	local real = item and item.attr.jid;
	if not real or item.attr.real_jid then return; end
	local node, host = jid_split(real);
	if node and host then
		item.attr.real_jid = node;
		item.attr.domain = host;
	end
end, 100);

-- The service's time on what it routes, and what it keeps of it.

local history_file;
if history_path then
	history_file = io.open(history_path, "a");
	if not history_file then module:log("error", "cannot append routed messages to %s", history_path); end
end

function module.unload()
	if history_file then history_file:close(); end
end

local function keep(entry)
	if not history_file then return; end
	history_file:write(json.encode(entry), "\n");
	history_file:flush();
end

local function stamp(stanza)
	stanza:maptags(function(child)
		if child.name == "stime" and child.attr.xmlns == "jabber:stime:delay" then return nil; end
		return child;
	end);
	stanza:tag("stime", { xmlns = "jabber:stime:delay", stamp = os.date("!%Y%m%dT%H:%M:%S", os.time() + time_offset) }):up();
end

local function has_body_id(stanza)
	local body = stanza:get_child("body");
	return body and body.attr.id and body.attr.id ~= "";
end

-- A user's one-to-one read marks, kept beside the messages they read.
module:hook("pre-message/bare", function(event)
	local origin, stanza = event.origin, event.stanza;
	if origin.type ~= "c2s" or not event.to_self or stanza.attr.type ~= "readmark" then return; end
	local read_type = stanza.attr.read_type;
	if read_type ~= "0" and read_type ~= "1" then return; end
	local body = stanza:get_child("body");
	local node, host = jid_split(origin.full_jid);
	if not body or not node then return; end
	keep({ readmark = read_type, U = node, UH = host, B = body:get_text() or "" });
end, 900);

local function route_chat(event)
	local origin, stanza = event.origin, event.stanza;
	if origin.type ~= "c2s" or stanza.attr.type ~= "chat" or not has_body_id(stanza) then return; end
	local to_node, to_host = jid_split(stanza.attr.to);
	local from_node, from_host = jid_split(origin.full_jid);
	if not to_node or not from_node then return; end
	local target = prosody.hosts[to_host];
	if target and target.modules and target.modules.muc then return; end  -- a room's member, not a user
	stamp(stanza);
	keep({ F = from_node, FH = from_host, T = to_node, TH = to_host, B = tostring(stanza) });
end

module:hook("pre-message/bare", route_chat, 900);
module:hook("pre-message/full", route_chat, 900);

-- The room of a room address, when the address is on a MUC service here.
local function room_of(address)
	local node, host = jid_split(address);
	local service = node and prosody.hosts[host];
	local muc = service and service.modules and service.modules.muc;
	return muc and muc.get_room_from_jid and muc.get_room_from_jid(jid_bare(address)) or nil;
end

module:hook("pre-message/bare", function(event)
	local origin, stanza = event.origin, event.stanza;
	local kind = stanza.attr.type;
	if origin.type ~= "c2s" or (kind ~= "groupchat" and kind ~= "revoke") then return; end
	local room = room_of(stanza.attr.to);
	if not room then return; end
	local occupant = room:get_occupant_jid(origin.full_jid);
	if kind == "revoke" then
		if not occupant then
			origin.send(st.error_reply(stanza, "cancel", "not-acceptable", "You are not in this room"));
			return true;
		end
		local relay = st.clone(stanza);
		relay.attr.from = occupant;
		room:broadcast(relay);
		return true;
	end
	if not occupant or not has_body_id(stanza) then return; end
	stamp(stanza);
	local _, _, nick = jid_split(occupant);
	keep({ room = jid_bare(stanza.attr.to), N = nick, B = tostring(stanza) });
end, 900);
