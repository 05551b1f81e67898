-- The service's privacy settings of a user, kept in memory by the server:
--
--  * the friend-verification mode ("jabber:iq:verify_friend_mode"): a user
--    sets it with "set_verify_friend_mode" (mode 0 nobody, 1 validation
--    request, 2 question and answer, 3 everybody; question and answer only
--    with both); anyone asks a user's with "get_verify_friend_mode";
--  * the receive-message limit ("jabber:x:recv_msg_limit"): "recv_msg_limit"
--    with a mode (0 nobody, 1 friends, 2 everybody) sets it, with a jid asks
--    for it; the answer is "get_recv_msg_limit".
--
-- Loaded beside zarvo_service (which answers the same questions for the
-- friend protocol), this module's handlers run first: its settings, refusals
-- and starting values are the ones a test of the privacy screens set.
--
-- Options (all optional):
--   zarvo_privacy = { alice = { mode = 2, question = "Q", answer = "A", limit = 1 } }
--                                       -- the settings a user starts with
--                                       -- (mode 3 and limit 2 otherwise)
--   zarvo_privacy_refuse = { alice = { reads = true, verify_writes = true, limit_writes = true } }
--                                       -- what of the user's the server
--                                       -- answers with an error

local st = require "util.stanza";
local jid_split = require "util.jid".split;

local settings = {};
for user, start in pairs(module:get_option("zarvo_privacy", {})) do
	settings[user] = { mode = start.mode, question = start.question, answer = start.answer, limit = start.limit };
end
local refusals = module:get_option("zarvo_privacy_refuse", {});
local function refused(user, what)
	local r = refusals[user or ""];
	return r ~= nil and r[what] == true;
end

local function of(user)
	local s = settings[user];
	if not s then
		s = { mode = 3, limit = 2 };
		settings[user] = s;
	end
	return s;
end

local function valid_mode(text, top)
	local n = tonumber(text or "");
	if not n or n ~= math.floor(n) or n < 0 or n > top then return nil; end
	return n;
end

-- Whose setting a get asks for: its "jid" attribute (the user part), else
-- the addressee's.
local function subject(event, child)
	local asked = child.attr.jid;
	if asked and asked ~= "" then return (jid_split(asked)) or asked; end
	local to = event.stanza.attr.to;
	if to then return (jid_split(to)); end
	return event.origin.username;
end

-- Answers a get with the reply `build` makes of the asked user's settings,
-- or with an error when reads of either side are refused.
local function answer_get(event, build)
	local origin, stanza = event.origin, event.stanza;
	local user = subject(event, stanza.tags[1]);
	if refused(user, "reads") or refused(origin.username, "reads") then
		origin.send(st.error_reply(stanza, "cancel", "service-unavailable"));
	else
		origin.send(build(st.reply(stanza), of(user), user == origin.username));
	end
	return true;
end

local function handle_verify_get(event)
	return answer_get(event, function(reply, s, own)
		local attrs = { xmlns = "jabber:iq:verify_friend_mode", mode = tostring(s.mode) };
		if s.mode == 2 and s.question then
			attrs.question = s.question;
			-- Only the owner reads the answer.
			if own then attrs.answer = s.answer; end
		end
		return reply:tag("get_verify_friend_mode", attrs);
	end);
end

module:hook("iq-get/self/jabber:iq:verify_friend_mode:get_verify_friend_mode", handle_verify_get, 10);
module:hook("iq-get/bare/jabber:iq:verify_friend_mode:get_verify_friend_mode", handle_verify_get, 10);

module:hook("iq-set/self/jabber:iq:verify_friend_mode:set_verify_friend_mode", function(event)
	local origin, stanza = event.origin, event.stanza;
	local child = stanza.tags[1];
	local mode = valid_mode(child.attr.mode, 3);
	if refused(origin.username, "verify_writes") or not mode then
		origin.send(st.error_reply(stanza, "modify", "not-acceptable"));
		return true;
	end
	local s = of(origin.username);
	s.mode = mode;
	if child.attr.question and child.attr.answer then
		s.question, s.answer = child.attr.question, child.attr.answer;
	end
	origin.send(st.reply(stanza));
	return true;
end, 10);

local function handle_limit_get(event)
	return answer_get(event, function(reply, s)
		return reply:tag("get_recv_msg_limit", { xmlns = "jabber:x:recv_msg_limit", mode = tostring(s.limit) });
	end);
end

module:hook("iq-get/self/jabber:x:recv_msg_limit:recv_msg_limit", handle_limit_get, 10);
module:hook("iq-get/bare/jabber:x:recv_msg_limit:recv_msg_limit", handle_limit_get, 10);

module:hook("iq-set/self/jabber:x:recv_msg_limit:recv_msg_limit", function(event)
	local origin, stanza = event.origin, event.stanza;
	local mode = valid_mode(stanza.tags[1].attr.mode, 2);
	if refused(origin.username, "limit_writes") or not mode then
		origin.send(st.error_reply(stanza, "modify", "not-acceptable"));
		return true;
	end
	of(origin.username).limit = mode;
	origin.send(st.reply(stanza));
	return true;
end, 10);
