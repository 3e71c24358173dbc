#!/usr/bin/env bash
# Makes the certificates of the TLS tests in DIR (created), with openssl:
#   ca.pem                the test authority the game is told to trust (tlsCaFile)
#   good.pem/.key         for 127.0.0.1 and localhost, from ca.pem, valid for a day
#   otherhost.pem/.key    for other.example only, from ca.pem
#   expired.pem/.key      for 127.0.0.1, from ca.pem, valid in January 2020 only
#   untrusted.pem/.key    for 127.0.0.1, from another authority that nothing trusts
set -euo pipefail
dir="$1"
mkdir -p "$dir"
cd "$dir"

authority() {  # authority NAME SUBJECT
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.pem" -days 2 -subj "/CN=$2" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
}

# A minimal `openssl ca` set-up: it alone sets any start and end date on OpenSSL 3.0.
signing() {  # signing CA
  rm -rf "ca-$1" && mkdir "ca-$1"
  : >"ca-$1/index.txt"
  cat >"ca-$1/ca.cnf" <<CNF
[ca]
default_ca = test
[test]
database = ca-$1/index.txt
new_certs_dir = ca-$1
certificate = $1.pem
private_key = $1.key
serial = ca-$1/serial
default_md = sha256
policy = anything
unique_subject = no
copy_extensions = copy
[anything]
commonName = supplied
CNF
  openssl rand -hex 16 >"ca-$1/serial"
}

server() {  # server NAME CA SAN START END
  openssl req -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" -subj "/CN=$1" \
    -addext "subjectAltName=$3" -addext "extendedKeyUsage=serverAuth"
  openssl ca -batch -config "ca-$2/ca.cnf" -in "$1.csr" -out "$1.pem" -notext \
    -startdate "$4" -enddate "$5"
  rm -f "$1.csr"
}

now="$(date -u -d '-1 hour' +%Y%m%d%H%M%SZ)"
tomorrow="$(date -u -d '+1 day' +%Y%m%d%H%M%SZ)"
authority ca "Branch Birds test authority"
authority rogue "Unknown authority"
signing ca
signing rogue
server good ca "IP:127.0.0.1,DNS:localhost" "$now" "$tomorrow"
server otherhost ca "DNS:other.example" "$now" "$tomorrow"
server expired ca "IP:127.0.0.1,DNS:localhost" 20200101000000Z 20200102000000Z
server untrusted rogue "IP:127.0.0.1,DNS:localhost" "$now" "$tomorrow"
rm -rf ca-ca ca-rogue rogue.key
