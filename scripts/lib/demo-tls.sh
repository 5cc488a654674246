# Sourced by scripts/demo and the tests: throwaway certificates for an encrypted demo LIMS,
# made with the openssl command.
#   make_tls_ca DIR                     DIR/ca.key, DIR/ca.pem: a CA valid for 30 days
#   make_tls_server DIR NAME SAN [START END]
#       DIR/NAME.key, DIR/NAME.pem: a server certificate signed by DIR's CA for the
#       subjectAltName SAN (e.g. "DNS:localhost,IP:127.0.0.1"), valid for 30 days or from
#       START to END (YYYYMMDDHHMMSSZ, e.g. an expired one).
# The keys are created readable by their owner only.

make_tls_ca() {
  local dir=$1
  mkdir -p "$dir"
  (umask 077 && openssl genrsa -out "$dir/ca.key" 2048 2>/dev/null)
  openssl req -x509 -new -key "$dir/ca.key" -sha256 -days 30 -subj "/CN=pcbench demo CA" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -out "$dir/ca.pem" 2>/dev/null
}

make_tls_server() {
  local dir=$1 name=$2 san=$3 start=${4:-} end=${5:-}
  local work
  work=$(mktemp -d)
  (umask 077 && openssl genrsa -out "$dir/$name.key" 2048 2>/dev/null)
  openssl req -new -key "$dir/$name.key" -subj "/CN=${san#*:}" -out "$work/req.csr" 2>/dev/null
  : > "$work/index.txt"
  cat > "$work/ca.cnf" <<CNF
[ca]
default_ca = demo
[demo]
database = $work/index.txt
new_certs_dir = $work
certificate = $dir/ca.pem
private_key = $dir/ca.key
serial = $work/serial
default_md = sha256
default_days = 30
policy = any
copy_extensions = none
unique_subject = no
x509_extensions = server
[any]
commonName = supplied
[server]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature,keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = $san
CNF
  openssl rand -hex 16 > "$work/serial"
  local dates=()
  [ -n "$start" ] && dates=(-startdate "$start" -enddate "$end")
  openssl ca -batch -config "$work/ca.cnf" -in "$work/req.csr" -out "$dir/$name.pem" \
    -notext "${dates[@]}" 2>"$work/err" || { cat "$work/err" >&2; rm -rf "$work"; return 1; }
  rm -rf "$work"
}
