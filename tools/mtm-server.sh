#!/usr/bin/env bash
# Runs a chat server for Internet games on this machine, in the foreground,
# until Ctrl-C: ngircd on 127.0.0.1 with the game's default port and access
# key ("pregame": "mtm_port", "mtm_access_key"), TLS on that port with a
# certificate made for this run (its fingerprint is printed for
# "mtm_tls_pin_sha256") and plain text on the next port (for "mtm_tls" 0,
# which the game allows for a loopback host only). Other players on the local
# network need LISTEN=0.0.0.0.
#   tools/mtm-server.sh [PORT [ACCESS_KEY]]
set -euo pipefail
port="${1:-30140}"
key="${2:-kq4tz}"
listen="${LISTEN:-127.0.0.1}"
program="$(command -v ngircd || true)"
[ -n "$program" ] || program=/usr/sbin/ngircd
[ -x "$program" ] || { echo "ngircd is not installed (tools/install-deps.sh installs it)" >&2; exit 1; }
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
chmod 755 "$folder"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 30 -subj "/CN=$listen" \
  -addext "subjectAltName=IP:$listen" -keyout "$folder/key.pem" -out "$folder/cert.pem" >/dev/null 2>&1
chmod 644 "$folder/key.pem" "$folder/cert.pem"
pin="$(openssl x509 -in "$folder/cert.pem" -outform DER | openssl dgst -sha256 -r | cut -c1-64)"
{
  echo "[Global]"
  echo "  Name = mb2.local"
  echo "  Info = Mythbinder 2 lobby"
  echo "  Listen = $listen"
  echo "  Ports = $((port + 1))"
  echo "  Password = $key"
  echo "  MotdPhrase = Mythbinder 2 lobby"
  if [ "$(id -u)" -eq 0 ]; then echo "  ServerUID = 65534"; echo "  ServerGID = 65534"; fi
  echo "[Limits]"
  echo "  MaxConnectionsIP = 0"
  echo "  MaxListSize = 0"
  echo "  MaxNickLength = 9"
  echo "[Options]"
  echo "  PAM = no"
  echo "  Ident = no"
  echo "  DNS = no"
  echo "[SSL]"
  echo "  CertFile = $folder/cert.pem"
  echo "  KeyFile = $folder/key.pem"
  echo "  Ports = $port"
} > "$folder/ngircd.conf"
chmod 644 "$folder/ngircd.conf"
echo "Chat server on $listen:$port (TLS, mtm_tls_pin_sha256=\"$pin\"), $listen:$((port + 1)) (plain)" >&2
"$program" --nodaemon --config "$folder/ngircd.conf"
