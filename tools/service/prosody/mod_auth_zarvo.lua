-- The chat service's sign-in, on top of a stock Prosody: a client proves who
-- it is with what the service's HTTP side issued for that user, never with a
-- password of its own.
--
--  * The login cookies of "get_power" and of the web login page, as the JSON
--    text {"cookie": {"q": ..., "v": ..., "t": ...}} (more members, such as
--    "type", may stand beside them; key order is free). "q" is two
--    characters followed by the user name, "v" the expiry (seconds since
--    1970) and "t" the lower-case hexadecimal HMAC-SHA256 of q.."|"..v under
--    the shared secret.
--  * The verification-code token: "<device id>@<token>", the token being
--    "<expiry>.<HMAC-SHA256 of "token|"..user.."|"..expiry>".
--
-- Accounts only say who exists (prosodyctl register makes them; the password
-- given there is not kept). Only PLAIN is offered: the proof is checked, not
-- derived, so the stream must be encrypted (c2s_require_encryption).
--
-- Options:
--   authentication = "zarvo"
--   zarvo_login_secret = "..."   -- shared with the HTTP stand-in; required

local new_sasl = require "util.sasl".new;
local hashes = require "util.hashes";
local json = require "util.json";
local nodeprep = require "util.encodings".stringprep.nodeprep;

local log = module._log;
local host = module.host;
local secret = module:get_option_string("zarvo_login_secret");
local accounts = module:open_store("accounts");

if not secret or #secret < 16 then
	module:log("error", "zarvo_login_secret is missing or too short: nobody can sign in");
end

local function signature(text)
	return hashes.hmac_sha256(secret, text, true);
end

local function not_expired(expiry)
	local t = tonumber(expiry);
	return t ~= nil and t > os.time();
end

local function valid_cookie(username, cookie)
	if type(cookie) ~= "table" then return false; end
	local q, v, t = cookie.q, cookie.v, cookie.t;
	if type(q) ~= "string" or type(v) ~= "string" or type(t) ~= "string" then return false; end
	if #q < 3 or nodeprep(q:sub(3)) ~= username then return false; end
	return not_expired(v) and hashes.equals(t, signature(q .. "|" .. v));
end

local function valid_token(username, token)
	local expiry, mac = token:match("^(%d+)%.(%x+)$");
	if not expiry then return false; end
	return not_expired(expiry) and hashes.equals(mac, signature("token|" .. username .. "|" .. expiry));
end

local provider = {};

function provider.test_password(username, password)
	if not secret or #secret < 16 or type(password) ~= "string" then
		return nil, "Auth failed.";
	end
	if not accounts:get(username) then
		return nil, "Auth failed. Invalid username";
	end
	if password:sub(1, 1) == "{" then
		local ok, parsed = pcall(json.decode, password);
		if ok and type(parsed) == "table" and valid_cookie(username, parsed.cookie) then
			return true;
		end
	else
		local token = password:match("^[^@]+@(.+)$");
		if token and valid_token(username, token) then
			return true;
		end
	end
	log("debug", "refused the proof of '%s'", username);
	return nil, "Auth failed. Invalid username or password.";
end

function provider.set_password()
	return nil, "Passwords are not kept here.";
end

function provider.user_exists(username)
	if not accounts:get(username) then
		return nil, "Auth failed. Invalid username";
	end
	return true;
end

function provider.users()
	return accounts:users();
end

function provider.create_user(username)
	return accounts:set(username, { created = os.time() });
end

function provider.delete_user(username)
	return accounts:set(username, nil);
end

function provider.get_sasl_handler()
	return new_sasl(host, {
		plain_test = function(_, username, password)
			return provider.test_password(username, password), true;
		end
	});
end

module:provides("auth", provider);
